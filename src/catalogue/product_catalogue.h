#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ovrin {

// The product list of the open company: ProductTable (display texts, element 0 the placeholder
// "-") and SearchTable (element i = OrdinalKey(i) + "^" + upper case of ProductTable(i)).
// The texts live in two contiguous buffers with offsets, so a million products load and search
// quickly; every text and index is the same as the plain arrays would give.
class ProductCatalogue {
  public:
    ProductCatalogue();

    // Starts a new list holding only the placeholder; Add appends products 1, 2, ...; Finish
    // builds the search index once every product is in.
    void Reset();
    void Reserve(std::size_t products, std::size_t text_bytes);
    // A product known by its display text alone: its stock code is not known.
    void Add(std::string_view display_text);
    // Adds the ProductEntry of the two fields without building it separately first, and keeps
    // the product's stock code with it.
    void AddEntry(std::string_view stock_code, std::string_view description);
    void Finish();

    // Takes a cache file's text as it stands (line 1 the placeholder, CR LF between lines) as
    // ProductTable, without copying it. false, changing nothing, when it holds no product.
    bool AdoptCacheText(std::string&& text);
    // ProductTable as the cache file holds it: every element joined with CR LF.
    const std::string& CacheText() const { return products_; }

    // N, the number of products.
    int ProductCount() const { return static_cast<int>(product_starts_.size()) - 2; }
    // ProductTable element i (0 to N).
    std::string_view Product(int i) const;
    // The stock code of product i when the list was read from the company; nothing when only
    // its display text is known (a list from the cache file). A code may itself hold " - ", so
    // it is never cut from the display text.
    std::optional<std::string_view> StockCode(int i) const;
    // Product i's description as the company holds it, when the list was read from the company
    // and its text shows it unchanged (not blank, no blank around it, no line break); nothing
    // otherwise.
    std::optional<std::string_view> Description(int i) const;
    // SearchTable element i (0 to N): "" for 0.
    std::string SearchEntry(int i) const;

    enum class SearchMode { CodeStart, Anywhere };
    // The products matching what the user typed (blanks around it trimmed, a to z taken as
    // upper case): at the start of the code, or anywhere in the text.
    std::vector<int> Search(std::string_view typed, SearchMode mode) const;

    // The first product whose stock code is what the user typed (blanks around it trimmed, a to
    // z taken as upper case); 0 when none is. A product known by its text alone counts when its
    // text is that code followed by " - ". The first call after Finish indexes the codes, so
    // later ones look a code up without a scan; it is not for two threads at once.
    int FindCode(std::string_view typed) const;
    // FindCode of each, asked together: the reads of many products are under way at once, so a
    // note's thousand codes take a fraction of the time of asking one after another.
    std::vector<int> FindCodes(std::span<const std::string_view> typed) const;

    // The products whose SearchTable element contains the filter text, in order, as indices
    // from 1. text must already be upper case; an empty text matches nothing.
    std::vector<int> Matches(std::string_view filter_text) const;

    // The bytes the tables hold, for the memory figures.
    std::size_t MemoryBytes() const;

  private:
    // Product i's code as the search text holds it: upper case.
    std::string_view UpperCode(int i) const;
    void IndexCodes() const;
    // The product of the index with that upper-case code, probing from slot at; 0 when none.
    int SlotOf(std::string_view code, std::size_t at) const;

    std::string products_;                       // "-" then every display text, back to back
    std::vector<std::uint32_t> product_starts_;  // N + 2 offsets into products_
    // Set in a code length when the text shows the description changed.
    static constexpr std::uint32_t kDescriptionChanged = 0x80000000u;
    // Element i - 1: the length of product i's code at the start of its display text, 0 when
    // unknown. Empty for a list that came from the cache file.
    std::vector<std::uint32_t> code_lengths_;
    std::string search_;                        // each entry (key ^ upper text) followed by a NUL
    std::vector<std::uint32_t> search_starts_;  // N + 1 offsets: entry i at [i - 1]
    std::size_t key_bytes_ = 0;                 // of each search entry's key and "^"
    // Products by their upper-case code, open addressing, 0 for an empty slot; empty when some
    // product's code is not known. Built by the first FindCode after Finish, on the thread that
    // searches the list.
    mutable std::vector<std::uint32_t> code_slots_;
    mutable bool codes_indexed_ = false;
};

// The product's index written with width digits of the product count (one digit for 0 products),
// zero-filled, one blank between digits: with 250 products, 7 gives "0 0 7".
std::string OrdinalKey(int index, int product_count);
// The index an OrdinalKey stands for.
int ReadOrdinalKey(std::string_view key);

// "code - description" from the fields, blanks trimmed, "?" for an empty description. A line
// break in either field shows as a blank, so the text stays one line of the cache file.
std::string ProductEntry(std::string_view stock_code, std::string_view description);

// Upper case as the search uses it: a to z only.
std::string SearchUpperCase(std::string_view text);

// Whether a product passes the selection field: its text form starts with "Y", "y" or "1".
bool PassesSelection(std::string_view field_text);

}  // namespace ovrin
