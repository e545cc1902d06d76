// Fuzz target: a batch journal read against an adjustments file. The input is the file, a NUL
// byte, then the journal. The journal must be refused or read without failing, and what it
// reads must name only lines the file has.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "posting/adjustment_file.h"
#include "posting/batch_journal.h"

// The company the seed journals record.
constexpr const char* kSeedCompanyTag = "3cac71a94c7912a6a677c750cac9584d";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ovrin;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    if (split == std::string_view::npos) return 0;
    Result<AdjustmentFile> file = ReadAdjustmentFile(input.substr(0, split));
    if (!file) return 0;
    const std::string journal_text(input.substr(split + 1));
    Result<BatchJournal> journal =
        BatchJournal::Read("fuzz.csv.posted", journal_text, kSeedCompanyTag, "/fuzz", file->lines);
    if (!journal) return 0;
    for (const BatchJournal::Pending& pending : journal->pending()) {
        if (pending.index >= file->lines.size()) std::abort();
    }
    for (std::size_t i = 0; i < file->lines.size(); ++i) {
        const std::string reference = journal->Reference(i);
        if (!reference.empty() && reference.size() != 8) std::abort();
    }
    return 0;
}
