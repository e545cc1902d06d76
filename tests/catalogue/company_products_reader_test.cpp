/*
 * Tests that ReadCatalogue turns a company's stock records into a product list, filtered by the
 * selection field it is given. SetUp makes a company of five products, connects the workspace as
 * MANAGER and creates the StockRecord object that every read goes through. Read gathers each
 * product text from 1 to ProductCount for comparison. The tests check the filtered lists, that the
 * progress callback is called once per product, and that an unknown field fails.
 */
#include "catalogue/company_products_reader.h"

#include <gtest/gtest.h>

#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/workspace.h"
#include "test_support/engine_results.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin {
namespace {
using ovrin::testing::Made;

class ReadCatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sdo::CompanyDefinition definition;
        definition.name = "Reader Ltd";
        ovrin::testing::MakeTestCompany(folder_, definition);
        std::vector<sdo::ProductRow> rows;
        // Only "Y" and "yes" pass; "N", the empty text and " Y" with its leading blank do not, so
        // CUSTOM_2 keeps only C1 and C2.
        const char* custom2[] = {"Y", "yes", "N", "", " Y"};
        for (int i = 0; i < 5; ++i) {
            sdo::ProductRow row;
            row.stock_code = "  C" + std::to_string(i + 1) + " ";
            // The fourth description is all blanks, which the list shows as "C4 - ?"; the other
            // codes and descriptions are padded and read trimmed.
            row.description = i == 3 ? "   " : " Item " + std::to_string(i + 1) + " ";
            row.custom_2 = custom2[i];
            // i % 2 publishes i = 1 and 3, so WEB_PUBLISH keeps C2 and C4.
            row.web_publish = i % 2;
            rows.push_back(row);
        }
        ASSERT_TRUE(sdo::AddProducts(folder_, rows).ok());
        ASSERT_TRUE(workspace_.Connect(folder_.string(), "MANAGER", ""));
        records_ = Made(workspace_.CreateObjectAs<sdo::StockRecord>("StockRecord"));
    }

    std::vector<std::string> Read(const std::string& field) {
        Result<ProductCatalogue> catalogue = ReadCatalogue(*records_, field, {});
        EXPECT_TRUE(catalogue.ok());
        std::vector<std::string> products;
        // Product numbers start at 1.
        for (int i = 1; i <= catalogue->ProductCount(); ++i) {
            products.emplace_back(catalogue->Product(i));
        }
        return products;
    }

    ovrin::testing::TempHome home_;
    std::filesystem::path folder_ = home_ / "Accdata";
    sdo::SdoEngine engine_;
    // It is declared after engine_, which must already exist when it is made.
    sdo::Workspace& workspace_ = engine_.Workspaces().Add("MainSpace");
    std::unique_ptr<sdo::StockRecord> records_;
};

TEST_F(ReadCatalogueTest, SelectionFieldDecidesWhichProductsAreListed) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Read("None"),
              (V{"C1 - Item 1", "C2 - Item 2", "C3 - Item 3", "C4 - ?", "C5 - Item 5"}));
    EXPECT_EQ(Read(""), Read("None"));
    EXPECT_EQ(Read("CUSTOM_2"), (V{"C1 - Item 1", "C2 - Item 2"}));
    EXPECT_EQ(Read("WEB_PUBLISH"), (V{"C2 - Item 2", "C4 - ?"}));
    long progress_calls = 0;
    // Each call must carry the total of 5 and the next number in order, counted from 1.
    Result<ProductCatalogue> counted = ReadCatalogue(*records_, "None", [&](long i, long count) {
        EXPECT_EQ(count, 5);
        EXPECT_EQ(i, ++progress_calls);
    });
    EXPECT_EQ(progress_calls, 5);
}

TEST_F(ReadCatalogueTest, UnknownSelectionFieldIsAnErrorNotAHalfList) {
    Result<ProductCatalogue> catalogue = ReadCatalogue(*records_, "CUSTOM_9", {});
    ASSERT_FALSE(catalogue.ok());
    EXPECT_NE(catalogue.error().find("CUSTOM_9"), std::string::npos);
}

}  // namespace
}  // namespace ovrin
