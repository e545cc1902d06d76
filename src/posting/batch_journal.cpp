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
constexpr std::string_view kFirstLine = "torvadin-batch journal 1";

std::uint64_t Chain(std::uint64_t hash, std::uint64_t fingerprint) {
    for (int i = 0; i < 8; ++i) {
        hash ^= (fingerprint >> (8 * i)) & 0xFF;
        hash *= 1099511628211ULL;
    }
    return hash;
}
constexpr std::uint64_t kChainStart = 14695981039346656037ULL;

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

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

std::filesystem::path BatchJournal::PathFor(const std::filesystem::path& input) {
    std::filesystem::path journal = input;
    journal += ".posted";
    return journal;
}

Result<BatchJournal> BatchJournal::Open(const std::filesystem::path& path,
                                        const std::string& company_tag,
                                        const std::string& company_path,
                                        const std::vector<FileLine>& lines) {
    BatchJournal journal;
    journal.path_ = path;
    journal.company_tag_ = company_tag;
    journal.company_path_ = company_path;
    std::map<std::size_t, std::size_t> index_of_line;
    for (const FileLine& line : lines) {
        index_of_line[line.line] = journal.line_numbers_.size();
        journal.line_numbers_.push_back(line.line);
        journal.fingerprints_.push_back(line.fingerprint);
    }
    journal.numbers_.assign(lines.size(), 0);

    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return journal;
    Result<std::string> text = ReadWholeFile(path);
    if (!text) return Error{text.error()};

    std::istringstream in(text.value());
    std::string row;
    std::size_t row_number = 0;
    auto damaged = [&] {
        return Error{"the journal " + path.string() + " cannot be read (its line " +
                     std::to_string(row_number) + " is not one this program writes)"};
    };
    bool company_seen = false;
    while (std::getline(in, row)) {
        ++row_number;
        if (row_number == 1) {
            if (row != kFirstLine) {
                return Error{path.string() + " is not a journal of torvadin-batch"};
            }
            continue;
        }
        std::istringstream words(row);
        std::string kind;
        words >> kind;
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
        std::string first_text, count_text, number_text, hash_text, rest;
        if (!(words >> first_text >> count_text >> number_text >> hash_text) || (words >> rest)) {
            return damaged();
        }
        std::size_t first_line = 0, count = 0;
        int number = 0;
        std::uint64_t hash = 0;
        if (!company_seen || !ParseWhole(first_text, first_line) ||
            !ParseWhole(count_text, count) || !ParseWhole(number_text, number) ||
            !ParseWhole(hash_text, hash, 16) || number < 1 || count < 1 ||
            static_cast<std::size_t>(number) + count - 1 > kLastAdjustmentRef) {
            return damaged();
        }
        auto found = index_of_line.find(first_line);
        std::size_t first = found == index_of_line.end() ? lines.size() : found->second;
        if (kind == "posted") {
            std::uint64_t chained = kChainStart;
            for (std::size_t i = first; i < first + count && i < lines.size(); ++i)
                chained = Chain(chained, lines[i].fingerprint);
            std::size_t last = first + count - 1;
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
                if (journal.numbers_[i] != 0) return damaged();
                journal.numbers_[i] = number + static_cast<int>(i - first);
            }
        } else if (kind == "pending") {
            if (count != 1 || journal.pending_ ||
                (first < lines.size() && journal.numbers_[first] != 0)) {
                return damaged();
            }
            if (first >= lines.size() || lines[first].fingerprint != hash) {
                return Error{"the file has changed since line " + first_text +
                             " was being posted as " + AdjustmentReference(number) + " (so says " +
                             path.string() + "): put it back as it was"};
            }
            journal.pending_ = Pending{first, number};
        } else {
            return damaged();
        }
    }
    if (row_number == 0) return Error{path.string() + " is not a journal of torvadin-batch"};
    if (!company_seen) return damaged();
    return journal;
}

std::string BatchJournal::Reference(std::size_t index) const {
    return index < numbers_.size() && numbers_[index] ? AdjustmentReference(numbers_[index]) : "";
}

void BatchJournal::SetPending(std::size_t index, int number) {
    pending_ = Pending{index, number};
}

void BatchJournal::ConfirmPending() {
    if (pending_) numbers_[pending_->index] = pending_->number;
    pending_.reset();
}

void BatchJournal::DropPending() {
    pending_.reset();
}

std::string BatchJournal::Text() const {
    std::string text(kFirstLine);
    std::string shown = company_path_;  // for people only: the tag is what is compared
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
        while (end < numbers_.size() && numbers_[end] == numbers_[end - 1] + 1) {
            hash = Chain(hash, fingerprints_[end]);
            ++end;
        }
        text += "posted " + std::to_string(line_numbers_[i]) + " " + std::to_string(end - i) + " " +
                std::to_string(numbers_[i]) + " " + Hex(hash) + "\n";
        i = end;
    }
    if (pending_) {
        text += "pending " + std::to_string(line_numbers_[pending_->index]) + " 1 " +
                std::to_string(pending_->number) + " " + Hex(fingerprints_[pending_->index]) + "\n";
    }
    return text;
}

Status BatchJournal::Save() const {
    return WriteWholeFile(path_, Text());
}

}  // namespace ovrin
