// The printed labels read back by an independent decoder (ZXing): every label's barcode says
// what it should, on every label stock, from the same painting code the PDF and the printer use.

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "barcode/gs1_element_string.h"
#include "labels/label_layout.h"
#include "labels/label_painter.h"
#include "labels/label_source.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin::labels {
namespace {

// Resolution at which pages are rendered. ReadPlace uses it to turn a place's millimetres into
// pixels.
constexpr int kDpi = 300;

// The first symbol ZXing found, plus how many it found, so tests can demand exactly one.
struct Read {
    std::string text;
    std::string bytes;  // as the symbol holds them, before any guess at their character set
    // Stays None when nothing is read.
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
    std::string symbology;  // "]C1" for GS1-128, "]d2" for GS1 DataMatrix
    std::size_t count = 0;
};

// What ZXing reads in the label's place on the page.
Read ReadPlace(const QImage& page, const LabelPlace& place,
               ZXing::BarcodeFormats formats = ZXing::BarcodeFormat::EAN13 |
                                               ZXing::BarcodeFormat::Code128) {
    // Dots per millimetre, since an inch is 25.4 mm: 300 / 25.4 ≈ 11.81. A place 70 mm wide is cut
    // as int(70 * 11.81) = 826 pixels.
    const double dots = kDpi / 25.4;
    QImage label =
        page.copy(static_cast<int>(place.x * dots), static_cast<int>(place.y * dots),
                  static_cast<int>(place.width * dots), static_cast<int>(place.height * dots))
            .convertToFormat(QImage::Format_Grayscale8);
    // The grayscale copy is handed to ZXing as one luminance byte per pixel, with the row stride
    // taken from the image because rows may be padded.
    ZXing::ImageView view(label.constBits(), label.width(), label.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(label.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Without UPC-A among the formats, an EAN-13 starting with 0 is read as the EAN-13 it is.
    hints.setFormats(formats);
    hints.setTryHarder(true);
    ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    Read read;
    read.count = results.size();
    // Only the first result's fields are kept, while count still records every symbol found in the
    // place.
    if (!results.empty()) {
        read.text = results.front().text();
        const ZXing::ByteArray& bytes = results.front().bytes();
        read.bytes.assign(bytes.begin(), bytes.end());
        read.format = results.front().format();
        read.symbology = results.front().symbologyIdentifier();
    }
    return read;
}

// A label and the symbology its barcode is expected to come back in.
struct LabelCase {
    const char* name;
    Label label;
    ZXing::BarcodeFormat format;
};

const LabelCase kCases[] = {
    {.name = "EAN-13 of a GTIN-13",
     .label = LabelOf("DSK000011", "Oak desk", "199.00", {"05012345678900"}),
     .format = ZXing::BarcodeFormat::EAN13},
    {.name = "EAN-13 of a UPC-A",
     .label = LabelOf("LMP000013", "Desk lamp, black", "27.50", {"KIT-9", "00036000291452"}),
     .format = ZXing::BarcodeFormat::EAN13},
    {.name = "a case's ITF-14 is no EAN-13: the code",
     .label = LabelOf("BOX000015", "Archive box - Case of 12", "3.60", {"95012345678903"}),
     .format = ZXing::BarcodeFormat::Code128},
    {.name = "a code with a letter beyond ASCII reads back as that letter",
     .label = LabelOf("CAF\xC3\x89-1", "Caf\xC3\xA9 au lait", "2.10", {}),
     .format = ZXing::BarcodeFormat::Code128},
    {.name = "a lot without a GTIN: Code 128 of the code",
     .label = LabelOf("CUP-7", "Mug", "4.80", {"KIT-9"}, {.lot = "L1", .expiry = "2027-01-31"}),
     .format = ZXing::BarcodeFormat::Code128},
    {.name = "no barcode: Code 128 of the code",
     .label = LabelOf("Ab-12/x", "Caf\xC3\xA9 mug with a description far too long for any label",
                      "4.80", {}),
     .format = ZXing::BarcodeFormat::Code128},
};

TEST(LabelReadBack, EveryLabelOnEveryStockDecodesToWhatItShows) {
    std::vector<Label> labels;
    for (const LabelCase& c : kCases)
        labels.push_back(c.label);
    // Enough labels to run onto a second A4 sheet of 14.
    while (labels.size() < 17)
        labels.push_back(kCases[labels.size() % std::size(kCases)].label);
    for (LabelStock stock : {LabelStock::A4_3x8, LabelStock::A4_2x7, LabelStock::Roll62}) {
        SCOPED_TRACE(StockName(stock));
        std::vector<LabelPlace> places = PlaceLabels(stock, labels.size());
        int pages = PageCount(stock, labels.size());
        // The page count must agree with the page of the last placed label.
        ASSERT_EQ(pages, places.back().page + 1);
        for (int page = 0; page < pages; ++page) {
            Result<QImage> image = RenderPage(stock, labels, page, kDpi);
            ASSERT_TRUE(image) << image.error();
            for (std::size_t i = 0; i < labels.size(); ++i) {
                // Each rendered page is read only at the places of labels that land on it.
                if (places[i].page != page) continue;
                const LabelCase& c = kCases[i % std::size(kCases)];
                SCOPED_TRACE(std::string(c.name) + ", label " + std::to_string(i));
                Read read = ReadPlace(image.value(), places[i]);
                EXPECT_EQ(read.count, 1u);
                EXPECT_EQ(read.text, c.label.barcode_data);
                // A till's scanner takes Code 128 as Latin-1, guessing nothing.
                EXPECT_EQ(read.bytes,
                          QString::fromStdString(c.label.barcode_data).toLatin1().toStdString());
                EXPECT_EQ(read.format, c.format);
            }
        }
    }
}

// A line's lot and expiry go into a GS1 symbol with the product's GTIN, read back by ZXing as the
// element string a scanner at picking would send, on every stock and in both symbols.
TEST(LabelReadBack, ALotsLabelReadsBackAsItsGs1ElementString) {
    const std::vector<std::string> barcodes = {"KIT-9", "15012345678907", "00036000291452"};
    struct Lot {
        LineLot lot;
        const char* gtin;
        const char* expiry;  // as the element holds it
    };
    // Expected fields for each label. The GTIN is the unit's "00036000291452", not the case's
    // "15012345678907" listed before it, and a label without an expiry expects an empty one.
    const Lot lots[] = {
        {{.lot = "L-42/b", .expiry = "2027-01-31"}, "00036000291452", "270131"},
        {{.lot = "ABCDEFGHIJ0123456789"}, "00036000291452", ""},  // the longest lot
        {{.expiry = "2026-02-28"}, "00036000291452", "260228"},
    };
    for (Gs1Symbol symbol : {Gs1Symbol::Gs1_128, Gs1Symbol::DataMatrix}) {
        std::vector<Label> labels;
        // lot is a copy, so setting its symbol leaves the lots table unchanged.
        for (Lot lot : lots) {
            lot.lot.symbol = symbol;
            labels.push_back(LabelOf("LMP000013", "Desk lamp", "27.50", barcodes, lot.lot));
        }
        // A case's GTIN names the product where it has no unit's.
        labels.push_back(LabelOf("BOX-1", "Archive box", "3.60", {"15012345678907"},
                                 {.lot = "7", .symbol = symbol}));
        for (LabelStock stock : {LabelStock::A4_3x8, LabelStock::A4_2x7, LabelStock::Roll62}) {
            SCOPED_TRACE(std::string(StockName(stock)) +
                         (symbol == Gs1Symbol::DataMatrix ? ", DataMatrix" : ", GS1-128"));
            std::vector<LabelPlace> places = PlaceLabels(stock, labels.size());
            for (std::size_t i = 0; i < labels.size(); ++i) {
                SCOPED_TRACE("label " + std::to_string(i));
                // Renders the page of each label separately, so a label on any page is read from
                // the right image.
                Result<QImage> image = RenderPage(stock, labels, places[i].page, kDpi);
                ASSERT_TRUE(image) << image.error();
                Read read =
                    ReadPlace(image.value(), places[i],
                              ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::DataMatrix);
                ASSERT_EQ(read.count, 1u);
                EXPECT_EQ(read.symbology, symbol == Gs1Symbol::DataMatrix ? "]d2" : "]C1");
                // The symbology identifier is put before the text, as a scanner would send it, so
                // the parser can tell a GS1 element string.
                Result<barcode::Gs1Reading> element =
                    barcode::ParseElementString(read.symbology + read.text);
                ASSERT_TRUE(element) << element.error() << ": " << read.text;
                // The first labels come from lots in order, and the one after them is the box with
                // only a case GTIN.
                if (i < std::size(lots)) {
                    EXPECT_EQ(element->gtin, lots[i].gtin);
                    EXPECT_EQ(element->lot, lots[i].lot.lot);
                    EXPECT_EQ(element->expiry, lots[i].expiry);
                } else {
                    EXPECT_EQ(element->gtin, "15012345678907");
                    EXPECT_EQ(element->lot, "7");
                }
            }
        }
    }
}

// The PDF itself, drawn by a PDF reader (poppler) as a printer would get it: every label's barcode
// reads back, its texts are there, and labels Helvetica cannot show go through Qt's writer with
// their font embedded.
TEST(LabelReadBack, ThePdfAsAReaderDrawsItHoldsEveryLabel) {
    // A temporary home holds the PDF, the page images and the extracted text.
    testing::TempHome home;
    std::vector<Label> labels;
    for (const LabelCase& c : kCases)
        labels.push_back(c.label);
    labels.push_back(LabelOf("LMP000013", "Desk lamp (brass)", "27.50", {"00036000291452"},
                             {.lot = "L-42/b", .expiry = "2027-01-31"}));
    labels.push_back(LabelOf("LMP000013", "Desk lamp", "27.50", {"00036000291452"},
                             {.lot = "L-7", .symbol = Gs1Symbol::DataMatrix}));
    const Label greek = LabelOf("GRK-1", "\xCE\xA9mega lamp", "9.00", {"05012345678900"});
    for (LabelStock stock : {LabelStock::A4_3x8, LabelStock::Roll62}) {
        for (bool helvetica : {true, false}) {
            SCOPED_TRACE(std::string(StockName(stock)) + (helvetica ? ", Helvetica" : ", Qt"));
            std::vector<Label> printed = labels;
            if (!helvetica) printed.push_back(greek);
            Result<std::string> pdf = LabelsPdf(stock, printed);
            ASSERT_TRUE(pdf) << pdf.error();
            EXPECT_EQ(pdf->find("/BaseFont/Helvetica") != std::string::npos, helvetica);
            const std::filesystem::path file = home / "labels.pdf";
            ASSERT_TRUE(WriteWholeFile(file, pdf.value()).ok());
            const std::string prefix = (home / "page").string();
            // Rasterises every page at 300 dpi to prefix-N.png, so the pixel places match kDpi.
            ASSERT_EQ(
                std::system(
                    ("pdftoppm -r 300 -png '" + file.string() + "' '" + prefix + "'").c_str()),
                0);
            ASSERT_EQ(
                std::system(
                    ("pdftotext -layout '" + file.string() + "' '" + prefix + ".txt'").c_str()),
                0);
            // A missing text file reads as empty, so the text checks below fail instead of the
            // test stopping here.
            const std::string text = ReadWholeFile(prefix + ".txt").value_or("");
            std::vector<LabelPlace> places = PlaceLabels(stock, printed.size());
            const int pages = places.back().page + 1;
            for (std::size_t i = 0; i < printed.size(); ++i) {
                const Label& label = printed[i];
                SCOPED_TRACE(label.barcode_data);
                char number[16];
                // Builds page file names the way this code expects pdftoppm to write them:
                // "-3.png", or "-03.png" once there are ten or more pages.
                std::snprintf(number, sizeof number, pages >= 10 ? "-%02d.png" : "-%d.png",
                              places[i].page + 1);
                QImage page(QString::fromStdString(prefix + number));
                ASSERT_FALSE(page.isNull()) << prefix + number;
                Read read = ReadPlace(page, places[i],
                                      ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::Code128 |
                                          ZXing::BarcodeFormat::DataMatrix);
                ASSERT_EQ(read.count, 1u);
                // A label without a GTIN must read back as its raw data. One with a GTIN must
                // parse as a GS1 element string carrying its GTIN and lot.
                if (label.gtin.empty()) {
                    EXPECT_EQ(read.text, label.barcode_data);
                } else {
                    Result<barcode::Gs1Reading> element =
                        barcode::ParseElementString(read.symbology + read.text);
                    ASSERT_TRUE(element) << element.error();
                    EXPECT_EQ(element->gtin, label.gtin);
                    EXPECT_EQ(element->lot, label.lot);
                }
                // The code and price must appear somewhere in the text the reader extracts.
                for (const std::string& shown : {label.stock_code, label.sales_price})
                    EXPECT_NE(text.find(shown), std::string::npos) << shown;
            }
            // A description with parentheses must come through the extracted text intact.
            EXPECT_NE(text.find("Desk lamp (brass)"), std::string::npos);
            if (!helvetica) {
                EXPECT_NE(text.find("\xCE\xA9mega lamp"), std::string::npos) << text;
            }
        }
    }
}

TEST(LabelReadBack, EmptyPlacesOfALastSheetHoldNoBarcode) {
    std::vector<Label> labels(2, kCases[0].label);
    Result<QImage> image = RenderPage(LabelStock::A4_3x8, labels, 0, kDpi);
    ASSERT_TRUE(image) << image.error();
    // Places for a full sheet of 24 reach the empty positions that the two labels leave unprinted.
    std::vector<LabelPlace> places = PlaceLabels(LabelStock::A4_3x8, 24);
    // The EAN-13 reads back as 13 digits, without the leading zero of its 14-digit GTIN.
    EXPECT_EQ(ReadPlace(image.value(), places[1]).text, "5012345678900");
    EXPECT_EQ(ReadPlace(image.value(), places[2]).count, 0u);
    // The last place on the sheet must be blank too.
    EXPECT_EQ(ReadPlace(image.value(), places[23]).count, 0u);
}

// A company of three unit decimal places in the home, for the labels to read.
std::filesystem::path MakeLabelsCompany(const testing::TempHome& home) {
    const std::filesystem::path company = home / "Labels/Accdata";
    sdo::CompanyDefinition definition;
    definition.name = "Labels Ltd";
    // Three unit decimals are why prices below show as "27.500".
    definition.unit_decimals = 3;
    ovrin::testing::MakeTestCompany(company, definition);
    return company;
}

TEST(LabelsForLines, OneLabelALineOrAUnitWithTheProductsOwnTexts) {
    testing::TempHome home;
    const std::filesystem::path company = MakeLabelsCompany(home);
    // BARCODE lists a product's barcodes separated by "|". CUP has none, so its labels carry its
    // stock code.
    auto added = sdo::ImportProductsCsv(company,
                                        "STOCK_CODE,DESCRIPTION,SALES_PRICE,BARCODE\n"
                                        "LAMP,Desk lamp,27.5,036000291452|L-1\n"
                                        "CUP,Mug,4.8,\n");
    ASSERT_TRUE(added.ok()) << added.error();
    // The line's "lamp" finds product LAMP, and a quantity of 2.5 gives three labels per unit.
    Result<std::vector<ReceivedLine>> lines =
        ReceivedLinesOf("STOCK_CODE,QUANTITY,TOTAL_COST\nlamp,2.5,10\nCUP,1,1\n");
    ASSERT_TRUE(lines) << lines.error();

    struct Case {
        LabelCount count;
        std::vector<std::string> barcodes;
    };
    const Case cases[] = {
        {.count = LabelCount::PerLine, .barcodes = {"0036000291452", "CUP"}},
        {.count = LabelCount::PerUnit,
         .barcodes = {"0036000291452", "0036000291452", "0036000291452", "CUP"}},
    };
    for (const Case& c : cases) {
        Result<std::vector<Label>> labels = LabelsForLines(company, lines.value(), c.count);
        ASSERT_TRUE(labels) << labels.error();
        std::vector<std::string> barcodes;
        for (const Label& label : labels.value())
            barcodes.push_back(label.barcode_data);
        EXPECT_EQ(barcodes, c.barcodes);
        // Texts come from the product, so the code is "LAMP" as stored, not "lamp" as the line
        // gave it.
        EXPECT_EQ(labels->front().stock_code, "LAMP");
        EXPECT_EQ(labels->front().description, "Desk lamp");
        EXPECT_EQ(labels->front().sales_price, "27.500");
    }
    Result<std::vector<Label>> unknown =
        LabelsForLines(company, {{.stock_code = "NOPE", .quantity = 1}}, LabelCount::PerLine);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "unknown product \"NOPE\"");

    // The PDF is written whole, one page per sheet.
    const std::string pdf = (home / "labels.pdf").string();
    ASSERT_TRUE(WriteLabelsPdf(pdf, LabelStock::Roll62,
                               LabelsForLines(company, lines.value(), LabelCount::PerUnit).value())
                    .ok());
    Result<std::string> bytes = ReadWholeFile(pdf);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 5), "%PDF-");
    // Four labels on Roll62 make four pages.
    EXPECT_NE(bytes->find("/Count 4"), std::string::npos);
    // No file named as the PDF with ".new" appended may be left behind.
    EXPECT_FALSE(std::filesystem::exists(pdf + ".new"));
}

// A file's LOT and EXPIRY label each line (each lot) with a GS1 symbol of the product's unit GTIN,
// never a case's barcode; a lot a GS1 symbol cannot carry is refused by its line.
TEST(LabelsForLines, ALinesLotAndExpiryGoIntoItsGs1Symbol) {
    testing::TempHome home;
    const std::filesystem::path company = MakeLabelsCompany(home);
    // LAMP has a case barcode of 12 and a unit barcode of 1. CUP's only barcode, "KIT-9", is no
    // GTIN.
    ASSERT_TRUE(sdo::ImportProductsCsv(company,
                                       "STOCK_CODE,SALES_PRICE,BARCODE,BARCODE_QTY\n"
                                       "LAMP,27.5,15012345678907|036000291452,12|1\n"
                                       "CUP,4.8,KIT-9,\n")
                    .ok());
    Result<std::vector<ReceivedLine>> lines = ReceivedLinesOf(
        "STOCK_CODE,QUANTITY,TOTAL_COST,LOT,EXPIRY\n"
        "LAMP,2,1,L7,2027-01-31\nLAMP,1,1,,\nCUP,1,1,C1,2027-01-31\n");
    ASSERT_TRUE(lines) << lines.error();
    Result<std::vector<Label>> labels =
        LabelsForLines(company, lines.value(), LabelCount::PerUnit, Gs1Symbol::DataMatrix);
    ASSERT_TRUE(labels) << labels.error();
    std::vector<std::string> data;
    for (const Label& label : labels.value())
        data.push_back(label.barcode_data);
    // LAMP's line with a lot gives two GS1 labels of the unit GTIN. Its line without a lot gives
    // the plain unit barcode. CUP's lot cannot go into a symbol without a GTIN, so its label is
    // its code in Code 128.
    EXPECT_EQ(data, (std::vector<std::string>{"(01)00036000291452(17)270131(10)L7",
                                              "(01)00036000291452(17)270131(10)L7", "0036000291452",
                                              "CUP"}));
    EXPECT_EQ(labels->front().symbology, Symbology::Gs1DataMatrix);
    EXPECT_EQ(labels->back().symbology, Symbology::Code128);

    // A space, 21 characters (one more than the 20-character lot accepted earlier) and parentheses
    // are each refused. The error names the line given in .line.
    for (const char* lot : {"L 7", "ABCDEFGHIJ01234567890", "L(7)"}) {
        Result<std::vector<Label>> refused = LabelsForLines(
            company, {{.stock_code = "LAMP", .line = 4, .lot = lot}}, LabelCount::PerLine);
        ASSERT_FALSE(refused) << lot;
        EXPECT_TRUE(refused.error().starts_with(
            "line 4: the lot or expiry of LAMP cannot go into a GS1 barcode: (10) "))
            << refused.error();
    }
}

// The window's log labels each posted line with the price, lot and expiry it was posted with; a
// reversed line has nothing left on the shelf.
TEST(LabelsForLines, TheLogsLinesKeepTheirPriceLotAndExpiry) {
    testing::TempHome home;
    const std::filesystem::path company = MakeLabelsCompany(home);
    ASSERT_TRUE(sdo::ImportProductsCsv(company,
                                       "STOCK_CODE,SALES_PRICE,BARCODE\n"
                                       "LAMP,27.5,036000291452\n")
                    .ok());
    // A posted line with a price, a lot and an expiry. A reversed copy of it yields no labels, and
    // a copy without a lot yields plain barcodes at its own price.
    LoggedAdjustment scanned;
    scanned.stock_code = "LAMP";
    scanned.quantity = "2.00";
    scanned.sale_price = "30.00";
    scanned.lot = "L7";
    scanned.expiry = "2027-01-31";
    LoggedAdjustment reversed = scanned;
    reversed.reversed = true;
    LoggedAdjustment typed = scanned;
    typed.lot.clear();
    typed.expiry.clear();
    typed.sale_price = "29.5";
    Result<std::vector<Label>> labels = LabelsForLines(
        company, LinesOfLog({scanned, reversed, typed}), LabelCount::PerUnit, Gs1Symbol::Gs1_128);
    ASSERT_TRUE(labels) << labels.error();
    std::vector<std::string> shown;
    for (const Label& label : labels.value())
        shown.push_back(label.barcode_data + " " + label.sales_price);
    EXPECT_EQ(shown, (std::vector<std::string>{"(01)00036000291452(17)270131(10)L7 30.000",
                                               "(01)00036000291452(17)270131(10)L7 30.000",
                                               "0036000291452 29.500", "0036000291452 29.500"}));
}

// A label printed before its line is posted shows the price the line sets, rounded as the
// posting rounds it; a line without one shows the company's.
TEST(LabelsForLines, ALinesOwnSalesPriceIsTheOneShown) {
    testing::TempHome home;
    const std::filesystem::path company = MakeLabelsCompany(home);
    ASSERT_TRUE(sdo::ImportProductsCsv(company,
                                       "STOCK_CODE,DESCRIPTION,SALES_PRICE\n"
                                       "LAMP,Desk lamp,27.5\n")
                    .ok());
    Result<std::vector<ReceivedLine>> lines = ReceivedLinesOf(
        "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n"
        "LAMP,1,1,\nLAMP,1,1,12\nLAMP,1,1,1.0005\nLAMP,1,1,0\n");
    ASSERT_TRUE(lines) << lines.error();
    Result<std::vector<Label>> labels = LabelsForLines(company, lines.value(), LabelCount::PerLine);
    ASSERT_TRUE(labels) << labels.error();
    std::vector<std::string> prices;
    for (const Label& label : labels.value())
        prices.push_back(label.sales_price);
    // An empty SALE_PRICE falls back to the product's 27.5. 1.0005 rounds half up to 1.001 at the
    // company's three places, and a price of 0 is shown as 0.000, not replaced.
    EXPECT_EQ(prices, (std::vector<std::string>{"27.500", "12.000", "1.001", "0.000"}));

    struct Refused {
        const char* file;
        const char* why;
    };
    const Refused refused[] = {
        {"STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\nLAMP,1,1,1\nLAMP,1,1,\"1,5\"\n",
         "line 3: SALE_PRICE "},
        {"STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\nLAMP,1,1,-0.5\n",
         "line 2: SALE_PRICE -0.5 is negative"},
    };
    for (const Refused& c : refused) {
        Result<std::vector<ReceivedLine>> read = ReceivedLinesOf(c.file);
        ASSERT_FALSE(read) << c.file;
        // rfind from position 0 matches only when the error begins with the expected words.
        EXPECT_EQ(read.error().rfind(c.why, 0), 0u) << read.error();
    }
}

}  // namespace
}  // namespace ovrin::labels
