/*
 * Keeps a text journal beside an adjustments file of which lines reached the company and under
 * which reference, so a rerun can skip them. Open reads an existing journal through Read, which
 * checks every row against the file's current lines by fingerprint, or starts from Empty when
 * there is none. The run then marks lines with SetPending before posting and with Confirm or Drop
 * after, and Save rewrites the whole text that Text builds. Read and Text share one format: a
 * first line naming the version, a company row, posted rows each covering a run of consecutive
 * references with a chained hash, pending rows, and an end row. line_numbers_, fingerprints_ and
 * numbers_ are parallel, with one entry per file line.
 */
#include "batch_journal.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>
#include <system_error>

#include "adjustment_in.h"
#include "platform/base/whole_file.h"

namespace ovrin {

namespace {
// Text always writes this first line; Read also accepts kFirstLineVersion1, which has no end row
// and only the older pending form.
constexpr std::string_view kFirstLine = "torvadin-batch journal 2";
// What earlier versions wrote: a pending line named by its reference number, and no end row.
constexpr std::string_view kFirstLineVersion1 = "torvadin-batch journal 1";
// Text writes this as the last row; Read reports a version-2 journal without it as cut short.
constexpr std::string_view kLastRow = "end";
// Read and write for the owner and nothing for anyone else, passed to WriteWholeFile.
constexpr unsigned kOwnerOnly = 0600;

// Folds one fingerprint into a running hash: each of its eight bytes, lowest first, is xored in
// and the hash is multiplied by the same constant FileTag uses. Text and Read both start from
// kChainStart and chain a run's fingerprints in file order, so an edited or reordered line changes
// the result.
std::uint64_t Chain(std::uint64_t hash, std::uint64_t fingerprint) {
    for (int i = 0; i < 8; ++i) {
        hash ^= (fingerprint >> (8 * i)) & 0xFF;
        hash *= 1099511628211ULL;
    }
    return hash;
}
constexpr std::uint64_t kChainStart = 14695981039346656037ULL;

// Sixteen lowercase hex digits, zero-padded, which is the exact width Read requires of hash
// fields; the buffer holds the sixteen digits plus the terminator.
std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Succeeds only when the text is non-empty and from_chars consumed all of it, so "12x", "" and "
// 12" fail; with base 16, "00ff" parses.
template <class T>
bool ParseWhole(const std::string& text, T& value, int base = 10) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string LineRange(std::size_t first, std::size_t last) {
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
}
}  // namespace

// += appends to the file name without a separator, so "a.csv" gives "a.csv.posted".
std::filesystem::path BatchJournal::PathFor(const std::filesystem::path& input) {
    std::filesystem::path journal = input;
    journal += ".posted";
    return journal;
}

// Each byte of the path is xored in and multiplied, as Chain does per fingerprint byte, so the
// same canonical path always yields the same sixteen-digit tag.
std::string BatchJournal::FileTag(const std::string& canonical_input) {
    std::uint64_t hash = kChainStart;
    for (unsigned char c : canonical_input) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return Hex(hash);
}

// Errors land in error and are ignored: a folder that cannot be listed or a file that cannot be
// removed stays as it is without failing the run. A bare file name is searched for in ".".
void BatchJournal::RemoveLeftovers(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    // The temporaries a save writes are named after the journal and ".tmp".
    const std::string prefix = path.filename().string() + ".tmp";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // Only regular files whose name starts with the journal's name plus ".tmp" go; a directory
        // with such a name stays.
        if (name.compare(0, prefix.size(), prefix) == 0 && entry.is_regular_file(error)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

// Fills the parallel vectors in the order the lines are given, with every number 0, so Reference
// gives "" for each line and Text writes no posted row.
BatchJournal BatchJournal::Empty(const std::filesystem::path& path, const std::string& company_tag,
                                 const std::string& company_path,
                                 const std::vector<FileLine>& lines) {
    BatchJournal journal;
    journal.path_ = path;
    journal.company_tag_ = company_tag;
    journal.company_path_ = company_path;
    for (const FileLine& line : lines) {
        journal.line_numbers_.push_back(line.line);
        journal.fingerprints_.push_back(line.fingerprint);
    }
    journal.numbers_.assign(lines.size(), 0);
    return journal;
}

Result<BatchJournal> BatchJournal::Open(const std::filesystem::path& path,
                                        const std::string& company_tag,
                                        const std::string& company_path,
                                        const std::vector<FileLine>& lines) {
    // exists with an error_code also returns false when the check itself fails, so a path that
    // cannot be checked is treated as having no journal.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return Empty(path, company_tag, company_path, lines);
    Result<std::string> text = ReadWholeFile(path);
    if (!text) return Error{text.error()};
    return Read(path, text.value(), company_tag, company_path, lines);
}

Result<BatchJournal> BatchJournal::Read(const std::filesystem::path& path, const std::string& text,
                                        const std::string& company_tag,
                                        const std::string& company_path,
                                        const std::vector<FileLine>& lines) {
    // Starting from Empty leaves every line that no row names unposted; existed_ makes Save refuse
    // once this file has vanished.
    BatchJournal journal = Empty(path, company_tag, company_path, lines);
    journal.existed_ = true;
    // Rows name lines by their number in the file; this maps each number to its index in lines.
    std::map<std::size_t, std::size_t> index_of_line;
    for (std::size_t i = 0; i < lines.size(); ++i)
        index_of_line[lines[i].line] = i;

    std::istringstream in(text);
    std::string row;
    std::size_t row_number = 0;
    bool version1 = false;
    bool ended = false;
    auto damaged = [&] {
        return Error{"the journal " + path.string() + " cannot be read (its line " +
                     std::to_string(row_number) + " is not one this program writes)"};
    };
    auto cut_short = [&] {
        return Error{"the journal " + path.string() +
                     " is cut short: it was damaged after this program wrote it; put back a "
                     "whole copy, or post the rest from a new file"};
    };
    // Every row this program writes ends in a line break: one that does not was cut.
    if (text.empty() || text.back() != '\n') {
        if (text.empty()) return Error{path.string() + " is not a journal of torvadin-batch"};
        // Rows before an unterminated last row mean the text was cut; a single row with no break
        // goes on, and the first-line check decides whether it is a journal at all.
        if (text.find('\n') != std::string::npos) return cut_short();
    }
    bool company_seen = false;
    while (std::getline(in, row)) {
        ++row_number;
        if (row_number == 1) {
            // The first row fixes the version for all the rows after it.
            version1 = row == kFirstLineVersion1;
            if (row != kFirstLine && !version1) {
                return Error{path.string() + " is not a journal of torvadin-batch"};
            }
            continue;
        }
        if (ended) return damaged();  // nothing follows the end row
        // In a version-1 journal "end" is not special: it falls through to the row parser, which
        // finds it damaged.
        if (row == kLastRow && !version1) {
            ended = true;
            continue;
        }
        std::istringstream words(row);
        std::string kind;
        words >> kind;
        // "company TAG SHOWN": only TAG is compared; the rest of the row appears only in the
        // message.
        if (kind == "company") {
            std::string tag, shown;
            words >> tag;
            std::getline(words >> std::ws, shown);
            if (tag != company_tag) {
                return Error{"the journal " + path.string() +
                             " records postings to another company (" + shown +
                             "); post this file to that company, or start a new file"};
            }
            company_seen = true;
            continue;
        }
        // A version-2 pending row is "pending LINE KEY HASH": exactly three words after the kind,
        // after a company row, with a hash of exactly sixteen hex digits.
        if (kind == "pending" && !version1) {
            std::string line_text, key, hash_text, rest;
            std::size_t line_number = 0;
            std::uint64_t hash = 0;
            if (!(words >> line_text >> key >> hash_text) || (words >> rest) || !company_seen ||
                !ParseWhole(line_text, line_number) || !ParseWhole(hash_text, hash, 16) ||
                hash_text.size() != 16) {
                return damaged();
            }
            auto found = index_of_line.find(line_number);
            if (found == index_of_line.end() || lines[found->second].fingerprint != hash) {
                return Error{"the file has changed since line " + line_text +
                             " was being posted (so says " + path.string() +
                             "): put it back as it was"};
            }
            // Text writes posted rows before pending ones, so a line that is pending twice, or
            // pending though already posted, can only come from a journal Text did not write.
            for (const Pending& other : journal.pending_) {
                if (other.index == found->second) return damaged();
            }
            if (journal.numbers_[found->second] != 0) return damaged();
            // "#" and a number: a line an older journal named by its reference number.
            int number = 0;
            if (key.front() == '#') {
                if (!ParseWhole(key.substr(1), number) || number < 1 ||
                    number > kLastAdjustmentRef) {
                    return damaged();
                }
                // An emptied key makes this an older-journal entry, which Text writes back as "#"
                // and the number.
                key.clear();
            }
            journal.pending_.push_back(Pending{found->second, key, number});
            continue;
        }
        // Every other row is "KIND FIRST COUNT NUMBER HASH", exactly five words.
        std::string first_text, count_text, number_text, hash_text, rest;
        if (!(words >> first_text >> count_text >> number_text >> hash_text) || (words >> rest)) {
            return damaged();
        }
        std::size_t first_line = 0, count = 0;
        int number = 0;
        std::uint64_t hash = 0;
        // number < 1 is tested before the sum, so the cast never sees a negative; e.g. number 5
        // with count 3 covers references 5 to 7, and 7 must not pass kLastAdjustmentRef.
        if (!company_seen || !ParseWhole(first_text, first_line) ||
            !ParseWhole(count_text, count) || !ParseWhole(number_text, number) ||
            !ParseWhole(hash_text, hash, 16) || hash_text.size() != 16 || number < 1 || count < 1 ||
            count > kLastAdjustmentRef ||
            static_cast<std::size_t>(number) + count - 1 > kLastAdjustmentRef) {
            return damaged();
        }
        auto found = index_of_line.find(first_line);
        // An unknown first line gets the index lines.size(), so the chain below adds nothing and
        // the row is reported as a changed file.
        std::size_t first = found == index_of_line.end() ? lines.size() : found->second;
        if (kind == "posted") {
            std::uint64_t chained = kChainStart;
            for (std::size_t i = first; i < first + count && i < lines.size(); ++i)
                chained = Chain(chained, lines[i].fingerprint);
            std::size_t last = first + count - 1;
            // A range running past the file's end is reported as a change too; the message then
            // reckons its last line as first_line + count - 1.
            if (first + count > lines.size() || chained != hash) {
                return Error{"the file has changed since " +
                             LineRange(first_line, last < lines.size() ? lines[last].line
                                                                       : first_line + count - 1) +
                             " were posted as " + AdjustmentReference(number) + " to " +
                             AdjustmentReference(number + static_cast<int>(count) - 1) +
                             " (so says " + path.string() +
                             "): put those lines back as they were, or post the rest from a "
                             "new file"};
            }
            for (std::size_t i = first; i <= last; ++i) {
                // Two rows covering the same line mean damage.
                if (journal.numbers_[i] != 0) return damaged();
                journal.numbers_[i] = number + static_cast<int>(i - first);
            }
        } else if (kind == "pending") {
            // An older journal's pending line, named by the number it was to be posted with.
            if (count != 1 || !journal.pending_.empty() ||
                (first < lines.size() && journal.numbers_[first] != 0)) {
                return damaged();
            }
            if (first >= lines.size() || lines[first].fingerprint != hash) {
                return Error{"the file has changed since line " + first_text +
                             " was being posted as " + AdjustmentReference(number) + " (so says " +
                             path.string() + "): put it back as it was"};
            }
            journal.pending_.push_back(Pending{first, "", number});
        } else {
            return damaged();
        }
    }
    // A text with no row at all is not a journal.
    if (row_number == 0) return Error{path.string() + " is not a journal of torvadin-batch"};
    // A version-2 journal must reach its end row; a version-1 journal never has one.
    if (!version1 && !ended) return cut_short();
    // A journal with no company row cannot be matched to any company.
    if (!company_seen) return damaged();
    return journal;
}

// An index past the lines and a line that is not posted both give "".
std::string BatchJournal::Reference(std::size_t index) const {
    return index < numbers_.size() && numbers_[index] ? AdjustmentReference(numbers_[index]) : "";
}

// Number 0 means the rerun asks by key. Pending the same index twice writes two rows, which Read
// rejects, so each index is set once before Confirm or Drop.
void BatchJournal::SetPending(std::size_t index, std::string key) {
    pending_.push_back(Pending{index, std::move(key), 0});
}

// at throws for an index outside the lines; clearing the pending entry keeps Read from finding a
// line both posted and pending.
void BatchJournal::Confirm(std::size_t index, int number) {
    numbers_.at(index) = number;
    Drop(index);
}

// Removes every pending entry for the index; an index with none is left as it is.
void BatchJournal::Drop(std::size_t index) {
    std::erase_if(pending_, [index](const Pending& pending) { return pending.index == index; });
}

std::string BatchJournal::Text() const {
    std::string text(kFirstLine);
    std::string shown = company_path_;  // for people only: the tag is what is compared
    // A line break would split the company row in two.
    for (char& c : shown) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    text += "\ncompany " + company_tag_ + " " + shown + "\n";
    // Runs of lines posted one after another with consecutive numbers, one row each.
    for (std::size_t i = 0; i < numbers_.size();) {
        if (!numbers_[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        std::uint64_t hash = Chain(kChainStart, fingerprints_[i]);
        // A run grows while each number is one more than the one before, and 0 never follows a
        // posted number; e.g. numbers 0, 7, 8, 9, 0, 12 give "posted" rows at indexes 1 (count 3,
        // number 7) and 5 (count 1, number 12).
        while (end < numbers_.size() && numbers_[end] == numbers_[end - 1] + 1) {
            hash = Chain(hash, fingerprints_[end]);
            ++end;
        }
        text += "posted " + std::to_string(line_numbers_[i]) + " " + std::to_string(end - i) + " " +
                std::to_string(numbers_[i]) + " " + Hex(hash) + "\n";
        i = end;
    }
    // Pending rows come after the posted ones, which Read's duplicate checks rely on.
    for (const Pending& pending : pending_) {
        // An older journal's line is still asked for by its number.
        std::string key = pending.key.empty() ? "#" + std::to_string(pending.number) : pending.key;
        text += "pending " + std::to_string(line_numbers_[pending.index]) + " " + key + " " +
                Hex(fingerprints_[pending.index]) + "\n";
    }
    // The end row comes last, so a write that was cut short shows when the journal is next read.
    return text + std::string(kLastRow) + "\n";
}

Status BatchJournal::Save() {
    std::error_code error;
    // Only a journal known to exist can have been deleted; the first save of a new journal skips
    // this. A failed exists check counts as deleted.
    if ((existed_ || written_) && !std::filesystem::exists(path_, error)) {
        return Error{"the journal " + path_.string() +
                     " was deleted while this run was posting; what it recorded is lost, so "
                     "nothing more is posted: check the company's transactions before "
                     "posting the rest"};
    }
    // Only after a successful write does a later missing file count as a deletion.
    Status saved = WriteWholeFile(path_, Text(), kOwnerOnly);
    if (saved) written_ = true;
    return saved;
}

}  // namespace ovrin
