#include "product_catalogue.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/base/huge_pages.h"
#include "platform/sdo/ascii_case.h"
#include "substring_scan.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
int DigitsOf(int number) {
    int digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

// Writes the key of index with width digits at out (2 * width - 1 bytes).
void WriteKey(char* out, int index, int width) {
    for (int d = width - 1; d >= 0; --d) {
        out[2 * d] = static_cast<char>('0' + index % 10);
        if (d > 0) out[2 * d - 1] = ' ';
        index /= 10;
    }
}
}  // namespace

ProductCatalogue::ProductCatalogue() {
    Reset();
}

void ProductCatalogue::Reset() {
    products_.assign(1, '-');
    product_starts_ = {0, 3};
    code_lengths_.clear();
    search_.clear();
    search_starts_ = {0};
    code_slots_.clear();
    codes_indexed_ = false;
}

void ProductCatalogue::Reserve(std::size_t products, std::size_t text_bytes) {
    products_.reserve(text_bytes + 2 * products + 1);
    AdviseHugePages(products_.data(), products_.capacity());
    product_starts_.reserve(products + 2);
    code_lengths_.reserve(products);
}

void ProductCatalogue::Add(std::string_view display_text) {
    products_ += "\r\n";
    product_starts_.back() = static_cast<std::uint32_t>(products_.size());
    products_.append(display_text);
    product_starts_.push_back(static_cast<std::uint32_t>(products_.size() + 2));
    if (!code_lengths_.empty()) code_lengths_.push_back(0);
}

void ProductCatalogue::AddEntry(std::string_view stock_code, std::string_view description) {
    products_ += "\r\n";
    product_starts_.back() = static_cast<std::uint32_t>(products_.size());
    // A line break in company data shows as a blank, so the text stays one line of the cache
    // file; a code that held one is no longer the start of its text, so it is not kept.
    std::string code_copy, description_copy;
    auto one_line = [](std::string_view text, std::string& copy) {
        if (text.find_first_of("\r\n") == std::string_view::npos) return text;
        copy.assign(text);
        std::replace_if(
            copy.begin(), copy.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        return std::string_view(copy);
    };
    std::string_view code = TrimBlanks(one_line(stock_code, code_copy));
    std::string_view desc = TrimBlanks(one_line(description, description_copy));
    products_.append(code);
    products_ += " - ";
    products_.append(desc.empty() ? std::string_view("?") : desc);
    product_starts_.push_back(static_cast<std::uint32_t>(products_.size() + 2));
    // Products added by text alone before this one have no known code.
    code_lengths_.resize(static_cast<std::size_t>(ProductCount()) - 1, 0);
    std::uint32_t length = code_copy.empty() ? static_cast<std::uint32_t>(code.size()) : 0;
    // The text holds the description as the company does unless it was changed to show.
    if (length != 0 &&
        (desc.empty() || desc.size() != description.size() || !description_copy.empty())) {
        length |= kDescriptionChanged;
    }
    code_lengths_.push_back(length);
}

std::optional<std::string_view> ProductCatalogue::StockCode(int i) const {
    if (i < 1 || static_cast<std::size_t>(i) > code_lengths_.size()) return std::nullopt;
    std::uint32_t length = code_lengths_[static_cast<std::size_t>(i) - 1] & ~kDescriptionChanged;
    if (length == 0) return std::nullopt;
    return Product(i).substr(0, length);
}

std::optional<std::string_view> ProductCatalogue::Description(int i) const {
    std::optional<std::string_view> code = StockCode(i);
    if (!code || (code_lengths_[static_cast<std::size_t>(i) - 1] & kDescriptionChanged) != 0)
        return std::nullopt;
    return Product(i).substr(code->size() + 3);
}

bool ProductCatalogue::AdoptCacheText(std::string&& text) {
    std::size_t first_break = text.find("\r\n");
    if (first_break == std::string::npos) return false;  // empty, or the placeholder alone
    std::vector<std::uint32_t> starts;
    starts.reserve(text.size() / 32 + 2);
    starts.push_back(0);
    std::string_view all(text);
    for (std::size_t at = first_break; at != std::string_view::npos;
         at = all.find("\r\n", at + 2)) {
        starts.push_back(static_cast<std::uint32_t>(at + 2));
    }
    starts.push_back(static_cast<std::uint32_t>(text.size() + 2));
    products_ = std::move(text);
    product_starts_ = std::move(starts);
    code_lengths_.clear();
    Finish();
    return true;
}

void ProductCatalogue::Finish() {
    const int count = ProductCount();
    const int width = DigitsOf(count);
    const std::size_t key_bytes = static_cast<std::size_t>(2 * width);  // key and "^"
    const std::size_t text_bytes = products_.size() - 1 - 2 * static_cast<std::size_t>(count);
    search_.clear();
    search_.shrink_to_fit();
    search_.reserve(text_bytes + static_cast<std::size_t>(count) * (key_bytes + 1));
    AdviseHugePages(search_.data(), search_.capacity());
    search_.resize(text_bytes + static_cast<std::size_t>(count) * (key_bytes + 1));
    search_starts_.resize(static_cast<std::size_t>(count) + 1);
    search_starts_[0] = 0;
    // The key of the current index, counted up like an odometer rather than divided out.
    std::string key = OrdinalKey(0, count) + "^";
    char* out = search_.data();
    for (int i = 1; i <= count; ++i) {
        for (std::size_t d = key_bytes - 2;; d -= 2) {
            if (key[d] != '9') {
                ++key[d];
                break;
            }
            key[d] = '0';
            if (d == 0) break;
        }
        std::memcpy(out, key.data(), key_bytes);
        out += key_bytes;
        std::string_view text = Product(i);
        std::memcpy(out, text.data(), text.size());
        out += text.size();
        *out++ = '\0';  // no typed text holds a NUL, so no match runs into the next entry
        search_starts_[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(out - search_.data());
    }
    // One pass over everything: keys, "^" and NULs are not letters, so only the texts change.
    // Written as a select over unsigned bytes so the compiler turns it into vector code.
    auto* bytes = reinterpret_cast<unsigned char*>(search_.data());
    for (std::size_t i = 0, n = search_.size(); i < n; ++i) {
        unsigned char c = bytes[i];
        bytes[i] =
            static_cast<unsigned char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0));
    }
    key_bytes_ = key_bytes;
    // The index of codes is built by the first FindCode, so reading the list costs nothing more.
    code_slots_.clear();
    code_slots_.shrink_to_fit();
    codes_indexed_ = false;
}

std::string_view ProductCatalogue::UpperCode(int i) const {
    std::size_t index = static_cast<std::size_t>(i) - 1;
    return std::string_view(search_).substr(search_starts_[index] + key_bytes_,
                                            code_lengths_[index] & ~kDescriptionChanged);
}

void ProductCatalogue::IndexCodes() const {
    codes_indexed_ = true;
    const int count = ProductCount();
    // Only a list whose every code is known: one whose product is known by its text alone is
    // searched as text, where a code may run on with " - ".
    if (count == 0 || code_lengths_.size() != static_cast<std::size_t>(count) ||
        std::find(code_lengths_.begin(), code_lengths_.end(), 0u) != code_lengths_.end()) {
        return;
    }
    std::size_t slots = 1;
    while (slots < 2 * static_cast<std::size_t>(count))
        slots *= 2;
    code_slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (int i = 1; i <= count; ++i) {
        std::string_view code = UpperCode(i);
        for (std::size_t at = std::hash<std::string_view>{}(code)&mask;; at = (at + 1) & mask) {
            std::uint32_t& slot = code_slots_[at];
            if (slot == 0) {
                slot = static_cast<std::uint32_t>(i);
                break;
            }
            if (UpperCode(static_cast<int>(slot)) == code) break;  // the first keeps it
        }
    }
}

std::string_view ProductCatalogue::Product(int i) const {
    std::size_t index = static_cast<std::size_t>(i);
    std::uint32_t start = product_starts_[index];
    return std::string_view(products_).substr(start, product_starts_[index + 1] - 2 - start);
}

std::string ProductCatalogue::SearchEntry(int i) const {
    if (i <= 0) return {};
    std::size_t index = static_cast<std::size_t>(i);
    return search_.substr(search_starts_[index - 1],
                          search_starts_[index] - search_starts_[index - 1] - 1);
}

std::vector<int> ProductCatalogue::Matches(std::string_view filter_text) const {
    std::vector<int> matches;
    if (filter_text.empty()) return matches;
    std::string_view all(search_);
    std::size_t at = 0;
    // Hits come in order, so the entry holding each is found by walking on from the last one:
    // the whole walk is one pass over the offsets, however many products match.
    std::size_t index = 1;
    const std::size_t entries = search_starts_.size();
    for (;;) {
        std::size_t hit = FindSubstring(all, filter_text, at);
        if (hit == std::string_view::npos) break;
        while (index < entries && search_starts_[index] <= hit)
            ++index;
        if (index == entries) break;
        matches.push_back(static_cast<int>(index));
        at = search_starts_[index];  // on to the next entry: one match per product
    }
    return matches;
}

std::vector<int> ProductCatalogue::Search(std::string_view typed, SearchMode mode) const {
    std::string text = SearchUpperCase(TrimBlanks(typed));
    // Every entry's code follows its key's "^".
    return Matches(mode == SearchMode::CodeStart ? "^" + text : text);
}

int ProductCatalogue::SlotOf(std::string_view code, std::size_t at) const {
    const std::size_t mask = code_slots_.size() - 1;
    for (;; at = (at + 1) & mask) {
        const std::uint32_t slot = code_slots_[at];
        if (slot == 0) return 0;
        if (UpperCode(static_cast<int>(slot)) == code) return static_cast<int>(slot);
    }
}

int ProductCatalogue::FindCode(std::string_view typed) const {
    std::string code = SearchUpperCase(TrimBlanks(typed));
    if (code.empty()) return 0;
    if (!codes_indexed_) IndexCodes();
    if (!code_slots_.empty()) {
        return SlotOf(code, std::hash<std::string_view>{}(code) & (code_slots_.size() - 1));
    }
    // Every entry with that code holds "^" + code + " - "; a code that itself goes on with
    // " - ", or a "^" inside a text, can give a hit that is not the code, so each is checked.
    for (int i : Matches("^" + code + " - ")) {
        std::optional<std::string_view> known = StockCode(i);
        if (known ? SearchUpperCase(*known) == code
                  : SearchUpperCase(Product(i)).starts_with(code + " - ")) {
            return i;
        }
    }
    return 0;
}

std::vector<int> ProductCatalogue::FindCodes(std::span<const std::string_view> typed) const {
    std::vector<int> found(typed.size(), 0);
    if (!codes_indexed_) IndexCodes();
    if (code_slots_.empty()) {
        for (std::size_t k = 0; k < typed.size(); ++k)
            found[k] = FindCode(typed[k]);
        return found;
    }
    // In chunks, each in passes: every pass starts the reads the next one needs, for all the
    // chunk's codes, before any of them is waited for.
    constexpr std::size_t kChunk = 64;
    const std::size_t mask = code_slots_.size() - 1;
    std::string codes[kChunk];
    std::size_t slot_at[kChunk];
    for (std::size_t first = 0; first < typed.size(); first += kChunk) {
        const std::size_t n = std::min(kChunk, typed.size() - first);
        for (std::size_t k = 0; k < n; ++k) {
            codes[k] = SearchUpperCase(TrimBlanks(typed[first + k]));
            slot_at[k] = std::hash<std::string_view>{}(codes[k]) & mask;
            __builtin_prefetch(&code_slots_[slot_at[k]]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (const std::uint32_t slot = code_slots_[slot_at[k]]; slot != 0) {
                __builtin_prefetch(&search_starts_[slot - 1]);
                __builtin_prefetch(&code_lengths_[slot - 1]);
            }
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (const std::uint32_t slot = code_slots_[slot_at[k]]; slot != 0)
                __builtin_prefetch(search_.data() + search_starts_[slot - 1] + key_bytes_);
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (!codes[k].empty()) found[first + k] = SlotOf(codes[k], slot_at[k]);
        }
    }
    return found;
}

std::size_t ProductCatalogue::MemoryBytes() const {
    return products_.capacity() + search_.capacity() +
           (product_starts_.capacity() + code_lengths_.capacity()) * sizeof(std::uint32_t) +
           (search_starts_.capacity() + code_slots_.capacity()) * sizeof(std::uint32_t);
}

std::string OrdinalKey(int index, int product_count) {
    int width = DigitsOf(product_count < 0 ? 0 : product_count);
    std::string key(static_cast<std::size_t>(2 * width - 1), ' ');
    WriteKey(key.data(), index, width);
    return key;
}

int ReadOrdinalKey(std::string_view key) {
    int value = 0;
    for (char c : key) {
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
    return value;
}

std::string ProductEntry(std::string_view stock_code, std::string_view description) {
    ProductCatalogue one;
    one.AddEntry(stock_code, description);
    return std::string(one.Product(1));
}

std::string SearchUpperCase(std::string_view text) {
    return sdo::AsciiUpper(std::string(text));
}

bool PassesSelection(std::string_view field_text) {
    if (field_text.empty()) return false;
    char first = field_text.front();
    return first == 'Y' || first == 'y' || first == '1';
}

}  // namespace ovrin
