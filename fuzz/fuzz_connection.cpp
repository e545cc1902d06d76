// Fuzz target: a server company's connection file and libpq's connection text. Each must be
// refused or read without failing, and what is read must never hold a secret, in a keyword of
// its own or inside a dbname.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pg/server_settings.h"
#include "platform/sdo/server_company.h"

namespace {
void CheckNoSecret(const ovrin::pg::ServerSettings& settings) {
    for (const auto& [keyword, value] : settings.keywords) {
        if (keyword.empty() || ovrin::pg::IsSecretKeyword(keyword) ||
            !ovrin::pg::CheckPlainDatabaseName(keyword, value).ok()) {
            std::abort();
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = ovrin::sdo::ParseServerCompanyFile(text, "setup.dta");
    if (file) {
        CheckNoSecret(file.value());
        if (file->Get("dbname").empty()) std::abort();
        (void)file->Describe();
    }
    auto settings = ovrin::pg::ParseServerSettings(text);
    if (settings) {
        CheckNoSecret(settings.value());
        (void)settings->Describe();
    }
    return 0;
}
