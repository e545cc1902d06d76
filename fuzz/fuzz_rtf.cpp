// Fuzz target: the RTF reader must give text for any input and never fail.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtf/rtf_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovrin::rtf::Document document =
        ovrin::rtf::ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)document.PlainText();
    return 0;
}
