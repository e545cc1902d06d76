#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "adjustment_file.h"
#include "platform/base/result.h"

namespace ovrin {

// Which lines of an adjustments file are posted, and with which reference, kept beside the file
// as FILE.csv.posted so that a rerun after a crash or a kill never posts a line twice.
//
// A line is marked pending, with its reference, inside the posting's own write transaction,
// before the posting can commit; a rerun asks the company whether that reference reached it.
// Lines posted with consecutive references are kept as one range with a hash of their content,
// so the journal stays a few lines long however long the file, and a rerun can tell a file that
// changed under it. Every save replaces the whole journal atomically.
class BatchJournal {
  public:
    struct Pending {
        std::size_t index;  // into the file's lines
        int number;         // the reference number taken for it
    };

    static std::filesystem::path PathFor(const std::filesystem::path& input);

    // Reads the journal at path, an empty one when there is none yet, and matches it against
    // the file's lines. Error when it cannot be read, records another company (company_tag
    // names the company folder), or names lines the file no longer holds as they were.
    static Result<BatchJournal> Open(const std::filesystem::path& path,
                                     const std::string& company_tag,
                                     const std::string& company_path,
                                     const std::vector<FileLine>& lines);

    // The reference line index was posted with; "" when it is not known to be posted.
    std::string Reference(std::size_t index) const;
    const std::optional<Pending>& pending() const { return pending_; }

    void SetPending(std::size_t index, int number);
    void ConfirmPending();  // the pending line reached the company
    void DropPending();     // it did not

    Status Save() const;
    const std::filesystem::path& path() const { return path_; }

  private:
    BatchJournal() = default;
    std::string Text() const;

    std::filesystem::path path_;
    std::string company_tag_;
    std::string company_path_;
    std::vector<std::size_t> line_numbers_;
    std::vector<std::uint64_t> fingerprints_;
    std::vector<int> numbers_;  // per line, 0 when not posted
    std::optional<Pending> pending_;
};

}  // namespace ovrin
