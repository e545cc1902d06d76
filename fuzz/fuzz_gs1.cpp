// Fuzz target: the GS1 element string reader must refuse or read any scan without failing, and
// what it reads must keep to the table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "barcode/gs1_ai_table.h"
#include "barcode/gs1_element_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ovrin::barcode;
    std::string_view scan(reinterpret_cast<const char*>(data), size);
    const Gs1Options options{.separators = {"~", "<GS>"}};
    ovrin::Result<Gs1Reading> reading = ParseElementString(scan, options);
    if (!reading) return 0;
    for (const Gs1Element& element : reading->elements) {
        const AiRule* rule = FindAiRule(element.ai);
        if (!rule || element.data.size() < static_cast<std::size_t>(rule->min) ||
            element.data.size() > static_cast<std::size_t>(rule->max))
            std::abort();
    }
    if (!reading->gtin.empty() && reading->gtin.size() != 14) std::abort();
    if (!reading->expiry.empty() && Gs1DateIso(reading->expiry, 2025).empty()) std::abort();
    return 0;
}
