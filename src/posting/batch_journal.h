#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "adjustment_file.h"
#include "platform/base/result.h"

namespace ovrin {

// Which lines of an adjustments file are posted, and with which reference, kept beside the file
// as FILE.csv.posted so that a rerun after a crash or a kill never posts a line twice.
//
// Before a group of lines is posted each is marked pending with a key of its own, which the
// posting writes into its transaction row in the same company transaction; a rerun asks the
// company for each pending key. Lines posted with consecutive references are kept as one range
// with a hash of their content, so the journal stays a few lines long however long the file,
// and a rerun can tell a file that changed under it. Every save replaces the whole journal
// atomically, readable by its owner only; its last row marks it whole.
class BatchJournal {
  public:
    struct Pending {
        std::size_t index;  // into the file's lines
        std::string key;    // the key written with its posting; "" for an older journal's line
        int number = 0;     // an older journal's reference number, asked by reference instead
    };

    static std::filesystem::path PathFor(const std::filesystem::path& input);

    // The key prefix of every line posted from the file at this path (its canonical form).
    static std::string FileTag(const std::string& canonical_input);

    // Reads the journal at path, an empty one when there is none yet, and matches it against
    // the file's lines. Error when it cannot be read, is cut short or damaged, records another
    // company (company_tag names the company folder), or names lines the file no longer holds
    // as they were.
    static Result<BatchJournal> Open(const std::filesystem::path& path,
                                     const std::string& company_tag,
                                     const std::string& company_path,
                                     const std::vector<FileLine>& lines);

    // Reads a journal's text as Open reads the file at path, which names it in messages.
    static Result<BatchJournal> Read(const std::filesystem::path& path, const std::string& text,
                                     const std::string& company_tag,
                                     const std::string& company_path,
                                     const std::vector<FileLine>& lines);

    // Removes temporary journals that killed runs left beside path. Call while holding the run's
    // lock, so no running save's temporary is taken.
    static void RemoveLeftovers(const std::filesystem::path& path);

    // The reference line index was posted with; "" when it is not known to be posted.
    std::string Reference(std::size_t index) const;
    const std::vector<Pending>& pending() const { return pending_; }

    void SetPending(std::size_t index, std::string key);
    void Confirm(std::size_t index, int number);  // it reached the company with this number
    void Drop(std::size_t index);                 // it did not

    // Saves the journal. Error when it cannot be written, or when the journal this run wrote
    // was deleted since: saving again would hide what was posted from the next run.
    Status Save();
    const std::filesystem::path& path() const { return path_; }

  private:
    BatchJournal() = default;
    // The journal of a file none of whose lines is posted yet.
    static BatchJournal Empty(const std::filesystem::path& path, const std::string& company_tag,
                              const std::string& company_path, const std::vector<FileLine>& lines);
    std::string Text() const;

    std::filesystem::path path_;
    std::string company_tag_;
    std::string company_path_;
    std::vector<std::size_t> line_numbers_;
    std::vector<std::uint64_t> fingerprints_;
    std::vector<int> numbers_;  // per line, 0 when not posted
    std::vector<Pending> pending_;
    bool existed_ = false;  // the journal was there when the run began
    bool written_ = false;  // this run has saved it
};

}  // namespace ovrin
