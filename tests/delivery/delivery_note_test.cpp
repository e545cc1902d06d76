/*
 * Tests ReadDeliveryNote on CSV text and on UBL despatch advice. DespatchAdvice builds a two-line
 * document under chosen namespace prefixes, and Reordered and OnOneLine make variants of it that
 * must read the same. Described flattens a note into one string so that a whole reading can be
 * compared at once. The first test checks that each form reads as expected. The second checks that
 * each malformed note fails with an error naming its line and the reason.
 */
#include "delivery/delivery_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovrin::delivery {
namespace {

// A despatch advice of two lines, the second with its lot and expiry, its namespaces bound to
// the prefixes the caller chooses: the elements are known by their namespaces alone.
std::string DespatchAdvice(const std::string& cbc = "cbc", const std::string& cac = "cac") {
    // Writes a basic component under the cbc prefix, with any attributes placed in the opening
    // tag; b("ID", "1") gives "<cbc:ID>1</cbc:ID>".
    auto b = [&](const std::string& name, const std::string& text,
                 const std::string& attributes = "") {
        return "<" + cbc + ":" + name + attributes + ">" + text + "</" + cbc + ":" + name + ">";
    };
    // Wraps inner elements in an aggregate element under the cac prefix.
    auto a = [&](const std::string& name, const std::string& inner) {
        return "<" + cac + ":" + name + ">" + inner + "</" + cac + ":" + name + ">";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<DespatchAdvice xmlns=\"urn:oasis:names:tc:ubl:schema:xsd:"
           "DespatchAdvice-2\" xmlns:" +
           cac +
           "=\"urn:oasis:names:tc:ubl:schema:xsd:CommonAggregateComponents-2\" "
           "xmlns:" +
           cbc + "=\"urn:oasis:names:tc:ubl:schema:xsd:CommonBasicComponents-2\">\n" +
           b("UBLVersionID", "2.1") + "\n" + b("ID", " DN-1042 ") + "\n" +
           a("DespatchSupplierParty", a("Party", a("PartyName", b("Name", "Acme Ltd")))) + "\n" +
           a("DespatchLine",
             b("ID", "1") + b("DeliveredQuantity", "12", " unitCode=\"C62\"") +
                 a("Item", b("Name", "Lamp") + a("SellersItemIdentification", b("ID", "AC-77")) +
                               a("StandardItemIdentification",
                                 b("ID", "5012345678900", " schemeID=\"0160\"")))) +
           "\n" +
           a("DespatchLine",
             b("ID", "2") + b("DeliveredQuantity", "2.5") +
                 a("Item", a("SellersItemIdentification", b("ID", "AC-78")) +
                               a("ItemInstance",
                                 a("LotIdentification",
                                   b("LotNumberID", "L-42") + b("ExpiryDate", "2027-06-30"))))) +
           "\n</DespatchAdvice>\n";
}

// The same document with its namespaces declared the other way round, the default one last.
std::string Reordered(std::string xml) {
    // Only the opening tag written with the default prefixes cac and cbc is found; any other
    // prefixes give "" instead of a document.
    const std::string ubl = "urn:oasis:names:tc:ubl:schema:xsd:";
    const std::string from = "<DespatchAdvice xmlns=\"" + ubl + "DespatchAdvice-2\" xmlns:cac=\"" +
                             ubl + "CommonAggregateComponents-2\" xmlns:cbc=\"" + ubl +
                             "CommonBasicComponents-2\">";
    const std::string to = "<DespatchAdvice xmlns:cbc=\"" + ubl +
                           "CommonBasicComponents-2\" xmlns:cac=\"" + ubl +
                           "CommonAggregateComponents-2\" xmlns=\"" + ubl + "DespatchAdvice-2\">";
    const std::size_t at = xml.find(from);
    if (at == std::string::npos) return "";
    return xml.replace(at, from.size(), to);
}

// The same document without a line break, as many programs write it.
std::string OnOneLine(std::string xml) {
    std::erase(xml, '\n');
    return xml;
}

std::string Described(const DeliveryNote& note) {
    // Empty fields leave their blanks in place; for example, the first advice line reads "[1
    // /05012345678900/AC-77 x12 @  ]", with no stock code, cost, lot or expiry.
    std::string text = note.number + " from " + note.supplier + ":";
    for (const NoteLine& line : note.lines) {
        // " total" marks a cost read from TOTAL_COST rather than a unit cost.
        text += " [" + std::to_string(line.line) + " " + line.stock_code + "/" + line.gtin + "/" +
                line.seller_code + " x" + line.expected + " @" + line.cost +
                (line.cost_is_total ? " total" : "") + " " + line.lot + " " + line.expiry + "]";
    }
    return text;
}

TEST(DeliveryNoteTest, NotesAreReadFromCsvAndFromADespatchAdvice) {
    struct Case {
        const char* name;
        std::string text;
        std::string read;
    };
    // The GTIN written as 5012345678900 is expected back with a leading 0, as fourteen digits, and
    // each line number is the despatch line's own cbc:ID.
    const std::string xml_read =
        "DN-1042 from Acme Ltd: [1 /05012345678900/AC-77 x12 @  ] [2 //AC-78 x2.5 @ L-42 "
        "2027-06-30]";
    const Case cases[] = {
        {"CSV",
         "STOCK_CODE,EXPECTED_QTY,UNIT_COST,DELIVERY_NOTE,SUPPLIER\n"
         "LAMP,12,2.50,DN-7,Acme Ltd\nDESK, 1 ,,DN-7,Acme Ltd\n",
         "DN-7 from Acme Ltd: [2 LAMP// x12 @2.50  ] [3 DESK// x1 @  ]"},
        {"CSV with a byte order mark, a total and a lot",
         "\xEF\xBB\xBF"
         "expected_qty,Stock_Code,TOTAL_COST,LOT,EXPIRY\r\n3,LAMP,7.5,L1,2027-01-31\r\n",
         " from : [2 LAMP// x3 @7.5 total L1 2027-01-31]"},
        {"a despatch advice", DespatchAdvice(), xml_read},
        {"its namespaces under other prefixes", DespatchAdvice("b", "agg"), xml_read},
        {"with a byte order mark", "\xEF\xBB\xBF" + DespatchAdvice(), xml_read},
        {"its namespaces declared in another order", Reordered(DespatchAdvice()), xml_read},
        {"written on one line", OnOneLine(DespatchAdvice()), xml_read},
        {"CSV whose header has blanks around its names, after a blank line",
         "\nSTOCK_CODE , EXPECTED_QTY\nLAMP,2\n", " from : [3 LAMP// x2 @  ]"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure reported inside the loop.
        SCOPED_TRACE(c.name);
        Result<DeliveryNote> note = ReadDeliveryNote(c.text);
        ASSERT_TRUE(note) << note.error();
        EXPECT_EQ(Described(note.value()), c.read);
    }
}

// A note that cannot be read says which line and why; nothing of it is taken.
TEST(DeliveryNoteTest, ANoteThatCannotBeReadSaysWhichLineAndWhy) {
    const std::string xml = DespatchAdvice();
    // Copies the advice with the first occurrence of from replaced by to.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = xml;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"cut short", xml.substr(0, xml.size() / 2), "line "},
        {"a closing tag that does not match", replaced("</cbc:Name>", "</cbc:Nam>"),
         "line 5: Opening and ending tag mismatch"},
        {"a document type of its own",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY a \"aaaa\">]>\n" + xml.substr(39),
         "line 1: the note declares a document type"},
        {"another kind of document", "<Invoice xmlns=\"urn:x\"/>",
         "line 1: the note is no UBL despatch advice"},
        {"a quantity that is no number", replaced(">2.5<", ">2,5<"),
         "despatch line 2, line 7: cbc:DeliveredQuantity \"2,5\" is not a number"},
        {"a GTIN with a wrong check digit", replaced("5012345678900", "5012345678901"),
         "despatch line 1, line 6: the GTIN 5012345678901 has the check digit 1, it should be 0"},
        {"a line naming no item", replaced("<cbc:ID>AC-78</cbc:ID>", ""),
         "despatch line 2, line 7: the despatch line names no item"},
        {"an expiry that is no date", replaced("2027-06-30", "2027-06-31"),
         "despatch line 2, line 7: EXPIRY \"2027-06-31\" is not a date (YYYY-MM-DD)"},
        {"no supplier", replaced("Acme Ltd", ""), "names no supplier"},
        {"written on one line, a quantity that is no number", OnOneLine(replaced(">2.5<", ">2,5<")),
         "despatch line 2, line 1: cbc:DeliveredQuantity \"2,5\" is not a number"},
        {"CSV without EXPECTED_QTY", "STOCK_CODE,QUANTITY\nA,1\n",
         "line 1: unknown column QUANTITY"},
        {"CSV whose header follows blank lines", "\n\r\nSTOCK_CODE\nA\n",
         "line 3: the header has no EXPECTED_QTY"},
        {"CSV with a nought", "STOCK_CODE,EXPECTED_QTY\nA,0\n",
         "line 2: EXPECTED_QTY 0 is not above zero"},
        {"CSV with two notes", "STOCK_CODE,EXPECTED_QTY,DELIVERY_NOTE\nA,1,DN-1\nB,1,DN-2\n",
         "line 3: DELIVERY_NOTE \"DN-2\" differs from the lines before (\"DN-1\")"},
        {"CSV with a short line", "STOCK_CODE,EXPECTED_QTY\nA\n", "line 2: has 1 fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<DeliveryNote> note = ReadDeliveryNote(c.text);
        // A note that fails yields no lines at all.
        ASSERT_FALSE(note);
        EXPECT_NE(note.error().find(c.says), std::string::npos) << note.error();
    }
}

}  // namespace
}  // namespace ovrin::delivery
