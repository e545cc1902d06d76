#include "key_burst.h"

#include <algorithm>

namespace ovrin {

namespace {
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return upper;
}

std::string_view Trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

bool SameBurst(std::uint64_t previous_ms, std::uint64_t ms, int burst_ms) {
    return burst_ms > 0 && ms >= previous_ms && ms - previous_ms <= static_cast<unsigned>(burst_ms);
}

bool ContinuesShownText(std::string_view typed, std::string_view shown, bool anywhere) {
    std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    std::string wanted = UpperAscii(typed.substr(first));
    std::string text = UpperAscii(shown);
    return anywhere ? text.find(wanted) != std::string::npos : text.starts_with(wanted);
}

bool IsStockCode(std::string_view typed, std::string_view code) {
    std::string_view wanted = Trim(typed);
    return !wanted.empty() && UpperAscii(wanted) == UpperAscii(Trim(code));
}

bool KeyBurst::SearchKey(std::uint64_t ms) {
    bool same = has_last_ && SameBurst(last_ms_, ms, burst_ms_);
    has_last_ = true;
    last_ms_ = ms;
    return same;
}

void KeyBurst::PickedWhileTyping(std::string_view typed, std::string_view shown, bool anywhere) {
    following_ = true;
    typed_ = typed;
    shown_ = shown;
    anywhere_ = anywhere;
    reflex_open_ = has_last_;
    picked_ms_ = last_ms_;
}

void KeyBurst::SetPickedCode(std::string_view code, bool count_repeats) {
    code_ = code;
    count_repeats_ = count_repeats;
    next_starts_ = true;
}

void KeyBurst::Unpicked() {
    following_ = false;
    reflex_open_ = false;
    code_.clear();
    barcode_.clear();
    count_repeats_ = false;
    burst_.clear();
    burst_open_ = false;
    next_starts_ = true;
}

void KeyBurst::ControlChanged() {
    reflex_open_ = false;
    burst_.clear();
    burst_open_ = false;
    next_starts_ = true;
}

// A key right after a pick by typing: in the pick's burst, a character that continues the shown
// text, or Enter, still belongs to the search. The first key that does not ends the follow-up.
bool KeyBurst::Follows(std::string_view text, bool enter, bool same) {
    if (!following_) return false;
    if (same && enter) {
        following_ = false;  // the search's own Enter: on to the quantity, where the focus is
        return true;
    }
    if (same && !text.empty()) {
        std::string typed = typed_ + std::string(text);
        if (ContinuesShownText(typed, shown_, anywhere_)) {
            typed_ = std::move(typed);
            return true;
        }
    }
    following_ = false;
    return false;
}

KeyBurst::Decision KeyBurst::EntryKey(std::string_view text, bool enter, std::uint64_t ms) {
    bool same = has_last_ && SameBurst(last_ms_, ms, burst_ms_);
    has_last_ = true;
    last_ms_ = ms;
    bool after_pick = reflex_open_;
    reflex_open_ = false;  // the search has one Enter, and a key typed touches the quantity
    if (Follows(text, enter, same)) {
        // Still the search's typing: the user looks up from the last of it.
        if (after_pick && !enter) {
            reflex_open_ = true;
            picked_ms_ = ms;
        }
        next_starts_ = true;  // the entry row's own bursts begin after the search's keys
        return {Fate::Search, false};
    }
    if (after_pick && enter && reflex_ms_ > 0 && ms >= picked_ms_ &&
        ms - picked_ms_ <= static_cast<unsigned>(reflex_ms_)) {
        next_starts_ = true;
        return {Fate::Search, false};
    }
    Decision decision;
    if (!same || next_starts_) {
        decision.burst_starts = true;
        next_starts_ = false;
        burst_.clear();
        burst_open_ = true;
    }
    if (enter) {
        const bool counts = count_repeats_ && burst_open_ && !decision.burst_starts;
        if (counts && !barcode_.empty() && burst_ == barcode_) {
            decision.fate = Fate::ScanAgain;
            decision.units = barcode_pack_;
        } else if (counts && IsStockCode(burst_, code_)) {
            decision.fate = Fate::ScanAgain;
        }
        burst_.clear();
        burst_open_ = false;
        next_starts_ = true;
    } else if (!text.empty() && burst_open_) {
        burst_ += text;
    } else {
        burst_open_ = false;  // a key without text (Backspace, an arrow) is no scanner's
    }
    return decision;
}

}  // namespace ovrin
