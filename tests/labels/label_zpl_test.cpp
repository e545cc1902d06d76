// The ZPL a thermal printer gets, parsed back field by field: each format's size and copies, its
// texts after their hex escapes, and each barcode's command and data, a GS1 one read back as the
// element string a scanner would send.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/gs1_ai_table.h"
#include "barcode/gs1_element_string.h"
#include "labels/label_zpl.h"

namespace ovrin::labels {
namespace {

// One ^FO ... ^FS field of a format.
struct Field {
    std::string font;     // ^A's parameters; "" for a barcode
    std::string symbol;   // "BE", "BC" or "BX" with its parameters; "" for a text
    std::string data;     // ^FD's, its ^FH escapes undone
    std::string justify;  // ^FB's justification
};

// One ^XA ... ^XZ format.
struct Format {
    std::string width, length, copies;
    std::vector<Field> fields;
};

std::string Unescaped(const std::string& data) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '_' && i + 2 < data.size()) {
            out += static_cast<char>(std::stoi(data.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += data[i];
        }
    }
    return out;
}

// Reads the commands as a printer does: ^ and two letters, then parameters up to the next
// command; ^FD's data runs to ^FS.
std::vector<Format> ParseZpl(const std::string& zpl) {
    std::vector<Format> formats;
    Field field;
    bool escaped = false;
    for (std::size_t at = zpl.find('^'); at != std::string::npos;) {
        const std::string command = zpl.substr(at + 1, 2);
        std::size_t end = command == "FD" ? zpl.find("^FS", at) : zpl.find('^', at + 1);
        std::string value = zpl.substr(at + 3, end - at - 3);
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        if (command == "XA") formats.emplace_back();
        Format& format = formats.back();
        if (command == "PW") format.width = value;
        if (command == "LL") format.length = value;
        if (command == "PQ") format.copies = value;
        if (command == "FO") field = Field{}, escaped = false;
        if (command == "FH") escaped = true;
        if (command.front() == 'A') field.font = value;
        if (command == "BE" || command == "BC" || command == "BX") field.symbol = command + value;
        if (command == "FB") field.justify = value.substr(value.rfind(',') + 1);
        if (command == "FD") {
            field.data = escaped ? Unescaped(value) : value;
            format.fields.push_back(field);
        }
        at = end;
    }
    return formats;
}

// "(01)...(17)...(10)..." as a scanner sends it after the symbology identifier.
std::string ElementString(const std::string& parenthesised) {
    std::string scan = "]C1";
    std::string previous;
    for (std::size_t at = 0; at < parenthesised.size();) {
        std::size_t close = parenthesised.find(')', at);
        std::size_t next = parenthesised.find('(', close);
        std::string ai = parenthesised.substr(at + 1, close - at - 1);
        if (!previous.empty() && !barcode::HasPredefinedLength(previous)) scan += '\x1D';
        scan += ai + parenthesised.substr(close + 1, next == std::string::npos ? std::string::npos
                                                                               : next - close - 1);
        previous = ai;
        at = next == std::string::npos ? parenthesised.size() : next;
    }
    return scan;
}

TEST(LabelZpl, EachLabelParsesBackToWhatItShows) {
    const Label ean = LabelOf("DSK-1", "Oak desk", "199.00", {"05012345678900"});
    const Label code = LabelOf("A^B_~C", "Caret, underscore ~ tilde", "1.50", {});
    const Label gs1 = LabelOf("LMP-2", "Desk lamp", "27.50", {"00036000291452"},
                              {.lot = "L_42", .expiry = "2027-01-31"});
    const Label matrix =
        LabelOf("LMP-2", "Desk lamp", "27.50", {"00036000291452"},
                {.lot = "L-7", .expiry = "2026-02-28", .symbol = Gs1Symbol::DataMatrix});
    Result<std::string> zpl = LabelsZpl(LabelStock::Roll62, {ean, ean, ean, code, gs1, matrix});
    ASSERT_TRUE(zpl) << zpl.error();
    std::vector<Format> formats = ParseZpl(zpl.value());
    ASSERT_EQ(formats.size(), 4u) << zpl.value();
    std::vector<std::string> copies;
    for (const Format& format : formats) {
        EXPECT_EQ(format.width, "496");  // 62 mm at 8 dots a millimetre
        EXPECT_EQ(format.length, "232");
        copies.push_back(format.copies);
    }
    EXPECT_EQ(copies, (std::vector<std::string>{"3", "1", "1", "1"}));  // a run is one format

    const Label* shown[] = {&ean, &code, &gs1, &matrix};
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(shown[i]->stock_code);
        const std::vector<Field>& fields = formats[i].fields;
        ASSERT_GE(fields.size(), 4u);
        EXPECT_EQ(fields[0].data, shown[i]->stock_code);
        EXPECT_EQ(fields[0].justify, "L");
        EXPECT_EQ(fields[1].data, shown[i]->sales_price);
        EXPECT_EQ(fields[1].justify, "R");
        EXPECT_EQ(fields[2].data, shown[i]->description);
        EXPECT_TRUE(fields[3].font.empty());
    }
    // EAN-13: twelve digits, the printer adds the check digit.
    EXPECT_EQ(formats[0].fields[3].symbol.substr(0, 2), "BE");
    EXPECT_EQ(formats[0].fields[3].data, "501234567890");
    // Code 128 in its automatic mode, so no character of the code is read as a command.
    EXPECT_TRUE(formats[1].fields[3].symbol.starts_with("BCN,")) << formats[1].fields[3].symbol;
    EXPECT_TRUE(formats[1].fields[3].symbol.ends_with(",A")) << formats[1].fields[3].symbol;
    EXPECT_EQ(formats[1].fields[3].data, "A^B_~C");
    // GS1-128 in its GS1 mode: the identifiers in parentheses.
    EXPECT_TRUE(formats[2].fields[3].symbol.ends_with(",D")) << formats[2].fields[3].symbol;
    EXPECT_EQ(formats[2].fields[3].data, "(01)00036000291452(17)270131(10)L_42");
    Result<barcode::Gs1Reading> read =
        barcode::ParseElementString(ElementString(formats[2].fields[3].data));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->gtin, "00036000291452");
    EXPECT_EQ(read->expiry, "270131");
    EXPECT_EQ(read->lot, "L_42");
    // GS1 DataMatrix: FNC1 first, written with the field's own escape character.
    const Field& square = formats[3].fields[3];
    EXPECT_TRUE(square.symbol.starts_with("BXN,")) << square.symbol;
    EXPECT_TRUE(square.symbol.ends_with(",200,0,0,6,`")) << square.symbol;
    ASSERT_TRUE(square.data.starts_with("`1")) << square.data;
    read = barcode::ParseElementString("]d2" + square.data.substr(2));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->gtin, "00036000291452");
    EXPECT_EQ(read->expiry, "260228");
    EXPECT_EQ(read->lot, "L-7");
    EXPECT_EQ(formats[3].fields[4].data, "GTIN 00036000291452\\&Lot L-7\\&Exp 2026-02-28");
}

TEST(LabelZpl, WhatZplCannotCarryIsRefused) {
    const Label parenthesis =
        LabelOf("LMP-2", "Desk lamp", "27.50", {"00036000291452"}, {.lot = "A(1)"});
    Result<std::string> zpl = LabelsZpl(LabelStock::A4_3x8, {parenthesis});
    ASSERT_FALSE(zpl);
    EXPECT_EQ(zpl.error(),
              "the lot A(1) of LMP-2 holds a parenthesis, which a ZPL GS1-128 cannot carry");
    EXPECT_FALSE(LabelsZpl(LabelStock::A4_3x8, {}));
}

}  // namespace
}  // namespace ovrin::labels
