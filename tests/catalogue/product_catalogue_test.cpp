#include "catalogue/product_catalogue.h"

#include <gtest/gtest.h>

#include <random>

#include "catalogue/substring_scan.h"

namespace ovrin {
namespace {

ProductCatalogue CatalogueOf(std::initializer_list<const char*> products) {
    ProductCatalogue catalogue;
    for (const char* product : products)
        catalogue.Add(product);
    catalogue.Finish();
    return catalogue;
}

ProductCatalogue Numbered(int count) {
    ProductCatalogue catalogue;
    for (int i = 1; i <= count; ++i)
        catalogue.Add("P" + std::to_string(i) + " - Item");
    catalogue.Finish();
    return catalogue;
}

TEST(ProductCatalogueTest, CountsAndKeysFollowTheNumberOfProducts) {
    struct Case {
        int count;
        int index;
        const char* key;
    };
    const Case cases[] = {
        {0, 0, "0"},       {1, 1, "1"},         {9, 4, "4"},           {9, 9, "9"},
        {10, 1, "0 1"},    {10, 10, "1 0"},     {100, 1, "0 0 1"},     {100, 100, "1 0 0"},
        {250, 7, "0 0 7"}, {250, 123, "1 2 3"}, {1000, 12, "0 0 1 2"}, {1000, 1000, "1 0 0 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrdinalKey(c.index, c.count), c.key) << c.count << "/" << c.index;
        EXPECT_EQ(ReadOrdinalKey(c.key), c.index);
        if (c.index == 0) continue;
        ProductCatalogue catalogue = Numbered(c.count);
        EXPECT_EQ(catalogue.ProductCount(), c.count);
        EXPECT_EQ(catalogue.SearchEntry(c.index),
                  std::string(c.key) + "^P" + std::to_string(c.index) + " - ITEM");
    }
    ProductCatalogue empty = Numbered(0);
    EXPECT_EQ(empty.ProductCount(), 0);
    EXPECT_EQ(empty.Product(0), "-");
    EXPECT_EQ(empty.SearchEntry(0), "");
    EXPECT_TRUE(empty.Matches("-").empty());
}

TEST(ProductCatalogueTest, EntriesAndSelectionValues) {
    EXPECT_EQ(ProductEntry("ABC100", "Widget, blue"), "ABC100 - Widget, blue");
    EXPECT_EQ(ProductEntry("  ABC200 ", "   "), "ABC200 - ?");
    EXPECT_EQ(ProductEntry("", " x "), " - x");
    struct Case {
        const char* text;
        bool passes;
    };
    for (const Case& c : {Case{"Y", true}, Case{"yes", true}, Case{"N", false}, Case{"", false},
                          Case{" Y", false}, Case{"1", true}, Case{"0", false}}) {
        EXPECT_EQ(PassesSelection(c.text), c.passes) << "'" << c.text << "'";
    }
    ProductCatalogue catalogue = CatalogueOf({"abc100 - Widget, blue"});
    EXPECT_EQ(catalogue.Product(1), "abc100 - Widget, blue");
    EXPECT_EQ(catalogue.SearchEntry(1), "1^ABC100 - WIDGET, BLUE");
}

TEST(ProductCatalogueTest, SearchByCodeOrAnywhere) {
    ProductCatalogue catalogue = CatalogueOf({
        "ABC100 - Widget",          // 1
        "XYZ1 - Holds abc inside",  // 2
        "ABC200 - ?",               // 3
        "Q^ABC - caret in code",    // 4
        "ABCABC - twice",           // 5
    });
    using V = std::vector<int>;
    EXPECT_EQ(catalogue.Matches("^ABC"),
              (V{1, 3, 4, 5}));  // code starts with ABC, or "^ABC" inside
    EXPECT_EQ(catalogue.Matches("ABC"), (V{1, 2, 3, 4, 5}));
    EXPECT_EQ(catalogue.Matches("100 - WID"), (V{1}));  // across code and description
    EXPECT_EQ(catalogue.Matches("WIDGET"), (V{1}));
    EXPECT_EQ(catalogue.Matches("NOTHING"), V{});
    EXPECT_EQ(catalogue.Matches(""), V{});

    // Digits: the key's blanks keep two typed digits from matching inside it.
    ProductCatalogue numbered = Numbered(250);
    V with_12;
    for (int i = 1; i <= 250; ++i) {
        if (("P" + std::to_string(i)).find("12") != std::string::npos) with_12.push_back(i);
    }
    EXPECT_EQ(numbered.Matches("12"), with_12);
    V key_1_2 = numbered.Matches("1 2");  // keys "x 1 2" and "1 2 x"
    EXPECT_EQ(key_1_2.front(), 12);
    EXPECT_EQ(key_1_2.size(), 13u);  // keys 0 1 2, 1 1 2, 1 2 0 to 1 2 9 and 2 1 2
    // Every search agrees with looking into each SearchTable element in turn.
    for (const char* text : {"7", "^P1", "0 0", "2^P", "P25", " - ITEM", "M"}) {
        V expected;
        for (int i = 1; i <= 250; ++i) {
            if (numbered.SearchEntry(i).find(text) != std::string::npos) expected.push_back(i);
        }
        EXPECT_EQ(numbered.Matches(text), expected) << text;
    }
}

// Enter in scanner-first entry picks the product whose code is the typed text, whether the list
// came from the company (codes known) or from the cache file (texts only).
TEST(ProductCatalogueTest, FindCodeTakesTheWholeCodeOnly) {
    ProductCatalogue company;
    company.AddEntry("ABC1", "One");
    company.AddEntry("ABC10", "Ten");
    company.AddEntry("ABC100", "Hundred");
    company.AddEntry("A - B", "Dash in code");
    company.AddEntry("X^ABC10", "Caret");
    company.Finish();
    ProductCatalogue cached = CatalogueOf({"ABC1 - One", "ABC10 - Ten", "ABC100 - Hundred",
                                           "A - B - Dash in code", "X^ABC10 - Caret"});
    struct Case {
        const char* typed;
        int from_company;
        int from_cache;
    };
    const Case cases[] = {
        {"ABC10", 2, 2},    {"abc10", 2, 2},   {"  ABC1 ", 1, 1}, {"ABC100", 3, 3},
        {"ABC", 0, 0},      {"ABC1000", 0, 0}, {"", 0, 0},        {"   ", 0, 0},
        {"A - B", 4, 4},    {"A", 0, 4},  // from the texts alone, "A - B - ..." reads as code A
        {"10 - Ten", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(company.FindCode(c.typed), c.from_company) << '"' << c.typed << '"';
        EXPECT_EQ(cached.FindCode(c.typed), c.from_cache) << '"' << c.typed << '"';
    }

    // A long list, a code twice (the first stands), and a list where one product is known by
    // its text alone, which is searched as text.
    ProductCatalogue many;
    for (int i = 1; i <= 5000; ++i)
        many.AddEntry("P" + std::to_string(i), "Item");
    many.AddEntry("p17", "Again");
    many.Finish();
    ProductCatalogue mixed;
    mixed.AddEntry("ABC1", "One");
    mixed.Add("ZED - Text only");
    mixed.AddEntry("ABC10", "Ten");
    mixed.Finish();
    for (int i = 1; i <= 5000; ++i)
        ASSERT_EQ(many.FindCode("p" + std::to_string(i)), i);
    EXPECT_EQ(many.FindCode("P17"), 17);
    EXPECT_EQ(many.FindCode("P5001"), 0);
    EXPECT_EQ(many.FindCode("P0"), 0);
    EXPECT_EQ(mixed.FindCode("zed"), 2);

    // Asked together, each code gets what it gets alone, at its own place: across the chunks a
    // long batch is asked in, with codes unknown, blank, twice, and on a list searched as text.
    std::vector<std::string> typed;
    for (int i = 5003; i >= -2; --i)
        typed.push_back(i > 0 ? (i % 3 ? "p" : " P") + std::to_string(i) : i == 0 ? "" : "  ");
    typed.insert(typed.begin() + 70, "P17");
    for (const Case& c : cases)
        typed.emplace_back(c.typed);
    typed.emplace_back("zed");
    const std::vector<std::string_view> asked(typed.begin(), typed.end());
    for (const ProductCatalogue* list : {&company, &cached, &many, &mixed}) {
        std::vector<int> alone;
        for (std::string_view one : asked)
            alone.push_back(list->FindCode(one));
        EXPECT_EQ(list->FindCodes(asked), alone);
    }
    EXPECT_EQ(many.FindCodes(asked)[70], 17);
    EXPECT_EQ(many.FindCodes(asked)[3], 5000);
    EXPECT_EQ(mixed.FindCodes(asked).back(), 2);

    // A description is told only as the company holds it.
    ProductCatalogue described;
    described.AddEntry("A", "Plain");
    described.AddEntry("B", "");
    described.AddEntry("C", " Padded");
    described.AddEntry("D", "Two\nlines");
    described.Finish();
    EXPECT_EQ(described.Description(1), std::optional<std::string_view>("Plain"));
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(described.Description(i), std::nullopt) << i;
    EXPECT_EQ(described.StockCode(3), std::optional<std::string_view>("C"));
    EXPECT_EQ(cached.Description(1), std::nullopt);
    EXPECT_EQ(mixed.FindCode("abc10"), 3);
}

TEST(SubstringScanTest, AgreesWithTheStandardFind) {
    std::mt19937 random(99);
    const std::string alphabet = "AB^ 0\0";
    for (int round = 0; round < 3000; ++round) {
        std::string haystack(random() % 90, ' ');
        for (char& c : haystack)
            c = alphabet[random() % alphabet.size()];
        std::string needle(1 + random() % 5, ' ');
        for (char& c : needle)
            c = alphabet[random() % 5];
        std::size_t from = haystack.empty() ? 0 : random() % (haystack.size() + 1);
        ASSERT_EQ(FindSubstring(haystack, needle, from),
                  std::string_view(haystack).find(needle, from))
            << "'" << haystack << "' '" << needle << "' from " << from;
    }
}

}  // namespace
}  // namespace ovrin
