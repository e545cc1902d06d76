/*
 * Reads a UBL despatch advice into a DeliveryNote with libxml2, and chooses between this reader
 * and the CSV reader for any note. Is, Child and Path find elements by local name and by a
 * namespace that only has to follow UBL's pattern. A missing element anywhere on a path yields
 * null, which Text turns into "". ReadDespatchAdvice checks the document and its header, then
 * passes each cac:DespatchLine to ReadDespatchLine, numbered from 1. It stops at the first error,
 * and each message names the file line it concerns.
 */
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "delivery_note.h"
#include "note_fields.h"
#include "platform/sdo/gtin.h"

namespace ovrin::delivery {

namespace {
// UBL's namespaces, by their schema's name: OASIS writes each as "urn:oasis:names:", the kind of
// document, then ":ubl:schema:xsd:" and the schema's name.
constexpr std::string_view kOasisNames = "urn:oasis:names:";
constexpr std::string_view kUblSchema = ":ubl:schema:xsd:";
constexpr const char* kDespatchAdvice = "DespatchAdvice-2";
constexpr const char* kBasic = "CommonBasicComponents-2";
constexpr const char* kAggregate = "CommonAggregateComponents-2";
// The scheme of a GTIN among item identifiers (ISO 6523 ICD 0160).
constexpr const char* kGtinScheme = "0160";

// Deleters that free the document and the parser context on every return path.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// Whether href is the namespace of the UBL schema of that name.
bool IsUblNamespace(std::string_view href, std::string_view schema) {
    // Any non-empty kind of document between the two fixed parts is accepted. For example,
    // "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2" loses its prefix. Its
    // first colon then comes after "specification", and the rest equals ":ubl:schema:xsd:"
    // followed by the schema name.
    if (!href.starts_with(kOasisNames)) return false;
    href.remove_prefix(kOasisNames.size());
    const std::size_t kind = href.find(':');
    return kind != std::string_view::npos && kind > 0 &&
           href.substr(kind) == std::string(kUblSchema) + std::string(schema);
}

bool Is(const xmlNode* node, const char* ns, const char* name) {
    // Only element nodes with a namespace href can match, so an element with no namespace, or a
    // text or comment node, is never taken for a UBL one.
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           IsUblNamespace(reinterpret_cast<const char*>(node->ns->href), ns) &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The first child element of that namespace and name; null when there is none.
const xmlNode* Child(const xmlNode* parent, const char* ns, const char* name) {
    if (!parent) return nullptr;
    for (const xmlNode* child = parent->children; child; child = child->next)
        if (Is(child, ns, name)) return child;
    return nullptr;
}

// A path of aggregate elements ending in a basic one, as "cac:A/cac:B/cbc:C" reads.
const xmlNode* Path(const xmlNode* from, std::initializer_list<const char*> aggregates,
                    const char* basic) {
    // Once a step is missing, from stays null for the rest of the path, because Child returns null
    // for a null parent.
    for (const char* name : aggregates)
        from = Child(from, kAggregate, name);
    return Child(from, kBasic, basic);
}

// The element's text, blanks around it removed; "" for none.
std::string Text(const xmlNode* node) {
    if (!node) return {};
    // xmlNodeGetContent joins the text of all descendants and returns a copy, which is freed here.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

std::string Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string Where(const xmlNode* node) {
    // The XML_PARSE_BIG_LINES option below lets xmlGetLineNo report lines past 65535 instead of a
    // capped value.
    return "line " + std::to_string(xmlGetLineNo(node)) + ": ";
}

// Within the note's nth despatch line: which line of the note, and where in the file, which a
// note written on one line would not tell.
std::string InLine(std::size_t n, const xmlNode* node) {
    return "despatch line " + std::to_string(n) + ", " + Where(node);
}

Result<NoteLine> ReadDespatchLine(const xmlNode* despatch, std::size_t n) {
    // where points at the despatch line itself; an error about one of its fields names that
    // field's own line instead.
    const std::string where = InLine(n, despatch);
    NoteLine line;
    line.line = n;
    const xmlNode* delivered = Child(despatch, kBasic, "DeliveredQuantity");
    if (!delivered) return Error{where + "the despatch line has no cbc:DeliveredQuantity"};
    if (Status read = ReadQuantity("cbc:DeliveredQuantity", Text(delivered), line.expected);
        !read) {
        return Error{InLine(n, delivered) + read.error()};
    }
    const xmlNode* item = Child(despatch, kAggregate, "Item");
    // Only the first identifier whose cbc:ID carries scheme 0160 is used. A malformed GTIN there
    // fails the line rather than falling back to the seller's code.
    for (const xmlNode* id = item ? item->children : nullptr; id; id = id->next) {
        if (!Is(id, kAggregate, "StandardItemIdentification")) continue;
        const xmlNode* value = Child(id, kBasic, "ID");
        if (!value || Attribute(value, "schemeID") != kGtinScheme) continue;
        Result<std::string> gtin = sdo::Gtin14(Text(value));
        if (!gtin) return Error{InLine(n, value) + gtin.error()};
        line.gtin = gtin.value();
        break;
    }
    line.seller_code = Text(Path(item, {"SellersItemIdentification"}, "ID"));
    // Either identifier is enough, so a line may carry a seller code with an empty gtin, or the
    // reverse.
    if (line.gtin.empty() && line.seller_code.empty()) {
        return Error{where +
                     "the despatch line names no item: neither a GTIN (scheme 0160) nor "
                     "the seller's item code"};
    }
    const xmlNode* instance = Child(item, kAggregate, "ItemInstance");
    line.lot = Text(Path(instance, {"LotIdentification"}, "LotNumberID"));
    const xmlNode* expiry = Path(instance, {"LotIdentification"}, "ExpiryDate");
    // With no expiry the path yields null, Text gives "" and ReadExpiry accepts it, so this error
    // path is reached only with a real element.
    if (Status read = ReadExpiry(Text(expiry), line.expiry); !read)
        return Error{InLine(n, expiry) + read.error()};
    return line;
}
}  // namespace

Result<DeliveryNote> ReadDespatchAdvice(std::string_view xml) {
    if (xml.size() > kDeliveryNoteLimit) return Error{"the note is longer than 16 MiB"};
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) return Error{"the note could not be read: out of memory"};
    // Nothing is fetched, no entity expanded, no document type loaded: the file is data.
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(
        context.get(), xml.data(), static_cast<int>(xml.size()), "note.xml", nullptr, options));
    if (!doc) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        std::string message = error && error->message ? error->message : "it is not XML";
        // Trailing line breaks and spaces are trimmed so the message stays on one line; with no
        // recorded error the line is given as 0.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        return Error{"line " + std::to_string(error ? error->line : 0) + ": " + message};
    }
    // Any document type, internal or external, fails the note even after a successful parse.
    if (doc->intSubset || doc->extSubset) {
        return Error{
            "line 1: the note declares a document type, which a despatch advice never "
            "needs; it is not read"};
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!Is(root, kDespatchAdvice, "DespatchAdvice")) {
        return Error{Where(root) + "the note is no UBL despatch advice (DespatchAdvice-2)"};
    }
    DeliveryNote note;
    note.number = Text(Child(root, kBasic, "ID"));
    if (note.number.empty()) return Error{Where(root) + "the despatch advice has no cbc:ID"};
    note.supplier = Text(Path(root, {"DespatchSupplierParty", "Party", "PartyName"}, "Name"));
    // PartyName's Name is preferred; PartyLegalEntity's RegistrationName is read only when that is
    // empty.
    if (note.supplier.empty()) {
        note.supplier = Text(
            Path(root, {"DespatchSupplierParty", "Party", "PartyLegalEntity"}, "RegistrationName"));
    }
    if (note.supplier.empty()) {
        return Error{Where(root) +
                     "the despatch advice names no supplier (cac:DespatchSupplierParty)"};
    }
    // Only direct children of the root are read, and note.lines.size() + 1 numbers them by
    // position among despatch lines, not among all children.
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (!Is(child, kAggregate, "DespatchLine")) continue;
        Result<NoteLine> line = ReadDespatchLine(child, note.lines.size() + 1);
        if (!line) return Error{line.error()};
        note.lines.push_back(std::move(line.value()));
    }
    if (note.lines.empty()) return Error{Where(root) + "the despatch advice has no despatch line"};
    return note;
}

Result<DeliveryNote> ReadDeliveryNote(std::string_view text) {
    std::string_view start = text;
    // The byte-order mark is skipped only to find the first character; both readers get the text
    // as given. Text whose first non-blank character is "<" is read as XML, and everything else,
    // blank text included, as CSV.
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
    std::size_t first = start.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && start[first] == '<') return ReadDespatchAdvice(text);
    return ReadNoteCsv(text);
}

}  // namespace ovrin::delivery
