#include "catalogue/product_cache.h"

#include <gtest/gtest.h>

#include "support/text_file.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

TEST(ProductCacheTest, RoundTripKeepsEveryTextAndKey) {
    ovrin::testing::TempHome home;
    ProductCatalogue written;
    for (int i = 1; i <= 250; ++i)
        written.Add("C" + std::to_string(i) + " - Item " + std::to_string(i));
    written.Add("CARET - a ^ b");
    written.Finish();
    std::string path = ProductCacheFile("/company", "tag");
    EXPECT_EQ(path, (home / "cache").string() + "/K17tagCac.dta");
    ASSERT_TRUE(WriteTextFile(path, CacheFileText(written)).ok());

    ProductCatalogue read;
    ASSERT_TRUE(CatalogueFromCacheText(ReadTextFile(path).value(), read));
    ASSERT_EQ(read.ProductCount(), 251);
    for (int i = 0; i <= 251; ++i) {
        EXPECT_EQ(read.Product(i), written.Product(i));
        EXPECT_EQ(read.SearchEntry(i), written.SearchEntry(i));
    }
    EXPECT_EQ(read.SearchEntry(7), "0 0 7^C7 - ITEM 7");
    EXPECT_EQ(read.Product(251), "CARET - a ^ b");
}

// Codes are kept for a list read from the company, never cut from the text; a line break stored
// in company data shows as a blank, so the cache file still gives one product per line.
TEST(ProductCacheTest, CodesAndLineBreaks) {
    ProductCatalogue company;
    company.AddEntry("AB - 1", "Dashed Thing");
    company.AddEntry(" AB ", "Two\r\nlines\n");
    company.AddEntry("C\nD", "Broken code");
    company.Finish();
    EXPECT_EQ(company.Product(2), "AB - Two  lines");
    EXPECT_EQ(company.StockCode(1), std::optional<std::string_view>("AB - 1"));
    EXPECT_EQ(company.StockCode(2), std::optional<std::string_view>("AB"));
    EXPECT_EQ(company.StockCode(3), std::nullopt);  // no longer the start of its text
    EXPECT_EQ(company.StockCode(4), std::nullopt);

    ProductCatalogue cached;
    ASSERT_TRUE(CatalogueFromCacheText(CacheFileText(company), cached));
    ASSERT_EQ(cached.ProductCount(), 3);
    EXPECT_EQ(cached.Product(3), "C D - Broken code");
    EXPECT_EQ(cached.StockCode(1), std::nullopt);  // text alone: the company must say
}

TEST(ProductCacheTest, FileFormatEdges) {
    struct Case {
        const char* text;
        bool loads;
        int count;
    };
    const Case cases[] = {
        {"", false, 0},
        {"-", false, 0},
        {"-\r\nONE - product", true, 1},
        {"-\r\nA - x\r\nB - y\r\n", true, 3},  // a trailing line break: one empty product
        {"anything\r\nstray text", true, 1},   // line 1 is skipped whatever it holds
        {"-\nA - x\nB - y", false, 0},         // only CR LF separates
    };
    for (const Case& c : cases) {
        ProductCatalogue catalogue;
        catalogue.Add("KEPT - when nothing loads");
        catalogue.Finish();
        EXPECT_EQ(CatalogueFromCacheText(c.text, catalogue), c.loads) << c.text;
        EXPECT_EQ(catalogue.ProductCount(), c.loads ? c.count : 1) << c.text;
    }
    ProductCatalogue trailing;
    ASSERT_TRUE(CatalogueFromCacheText("-\r\nA - x\r\nB - y\r\n", trailing));
    EXPECT_EQ(trailing.Product(3), "");
    EXPECT_EQ(CacheFileText(trailing), "-\r\nA - x\r\nB - y\r\n");
}

}  // namespace
}  // namespace ovrin
