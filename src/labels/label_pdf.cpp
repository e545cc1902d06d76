/*
 * Writes labels as a PDF by hand, with no drawing library. Each label's texts are first checked to
 * be Windows-1252. DrawLabel then turns its barcode pattern and texts into PDF operators on a
 * Page, which appends to one content string per sheet. Text widths come from metrics that Fonts
 * measures once, so alignment and ellipses are computed here while the reader draws its built-in
 * Helvetica. PdfFile collects numbered objects with their byte offsets: the fixed objects come
 * first, then a page and its compressed content for each sheet, and Finish writes the
 * cross-reference table and trailer.
 */
#include "label_pdf.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "label_painter.h"

namespace ovrin::labels {

namespace {
constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kPadding = 2 * kPointsPerMm;
// Blank modules on each side of a linear symbol, counted in the symbol's own module width.
constexpr double kQuietModules = 11;
constexpr double kCodeSize = 9;  // points, as the painted label's
constexpr double kTextSize = 7;

// Windows-1252 from 0x80 to 0x9F; 0 where it has no character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a character; nothing when it has none.
std::optional<unsigned char> WinAnsi(char32_t c) {
    // Printable ASCII and 0xA0 to 0xFF keep their value as the byte; 0x7F and the controls below
    // 0x20 have none.
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    // Zero entries are skipped so that no character matches an unassigned byte.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// UTF-8 text as Windows-1252 bytes; nothing when a character has no byte there.
std::optional<std::string> Encoded(const std::string& text) {
    std::string bytes;
    // Decoded to code points first, so a multi-byte UTF-8 character becomes one byte or a refusal.
    for (char32_t c : QString::fromStdString(text).toUcs4()) {
        std::optional<unsigned char> byte = WinAnsi(c);
        // One unencodable character refuses the whole text, and TextsOf then refuses the label.
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

// A font's widths of the 256 bytes in thousandths of its size, and its height.
struct Metrics {
    std::array<double, 256> widths{};
    double ascent = 0;
    double height = 0;  // ascent and descent: a line of text
};

std::optional<Metrics> MetricsOf(const char* file) {
    // Opened at a pixel size of 1000, so each advance is already in thousandths of the size, the
    // unit Page::Width expects.
    QRawFont font(QString::fromUtf8(file), 1000);
    if (!font.isValid()) return std::nullopt;
    Metrics metrics;
    for (int byte = 0x20; byte < 0x100; ++byte) {
        char32_t c = byte;
        // Bytes 0x80 to 0x9F are measured as the characters the table gives them.
        if (byte >= 0x80 && byte < 0xA0) c = kHighControls[byte - 0x80];
        // Unassigned bytes and 0x7F keep width 0, as do bytes below 0x20, which the loop never
        // reaches.
        if (c == 0 || byte == 0x7F) continue;
        QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
        QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        // A character the font cannot map gives no advance and a width of 0.
        metrics.widths[static_cast<std::size_t>(byte)] = advances.isEmpty() ? 0 : advances[0].x();
    }
    metrics.ascent = font.ascent();
    metrics.height = font.ascent() + font.descent();
    return metrics;
}

// Helvetica-Bold and Helvetica, measured once; nothing when their metric twins are missing.
const std::optional<std::pair<Metrics, Metrics>>& Fonts() {
    // A function-local static: it is measured on the first call, thread-safely, and kept for the
    // process, so a missing file makes every later call return nothing too.
    static const std::optional<std::pair<Metrics, Metrics>> fonts =
        []() -> std::optional<std::pair<Metrics, Metrics>> {
        auto bold = MetricsOf("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf");
        auto regular =
            MetricsOf("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
        if (!bold || !regular) return std::nullopt;
        return std::pair{*bold, *regular};
    }();
    return fonts;
}

// A number as the page content writes it: to a hundredth of a point, no trailing zeros.
void Number(std::string& out, double value) {
    // Rounded to whole hundredths before splitting. For example, 12.504 becomes 1250 and is
    // written "12.5 "; -0.3 becomes -30 and is written "-0.3 "; -0.004 rounds to 0 and is written
    // "0 " with no sign.
    long long hundredths = std::llround(value * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    long long whole = hundredths / 100;
    // Digits are produced from the right into the end of the buffer; do-while makes a zero whole
    // part still write "0".
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    out.append(at, static_cast<std::size_t>(end - at));
    if (int cents = static_cast<int>(hundredths % 100); cents != 0) {
        out += '.';
        out += static_cast<char>('0' + cents / 10);
        // A zero second decimal is dropped, so 7.50 is written "7.5".
        if (cents % 10 != 0) out += static_cast<char>('0' + cents % 10);
    }
    // Every number ends with a space, so an operator can follow directly.
    out += ' ';
}

// One page's drawing, in points from the page's top left.
class Page {
  public:
    // Holds content by reference: the string must outlive the Page, and every write goes into it.
    Page(std::string& content, double height) : out_(content), height_(height) {}

    void Rect(double x, double y, double width, double height) {
        Number(out_, x);
        // PDF puts its origin at the bottom left with y upwards. For example, on a 100-point page
        // a 20-point box at y 10 starts at 70.
        Number(out_, height_ - y - height);
        Number(out_, width);
        Number(out_, height);
        out_ += "re\n";
    }
    // One fill paints every rectangle added since the last fill, so a whole symbol costs a single
    // operator.
    void Fill() { out_ += "f\n"; }

    // A line of Windows-1252 text in box, aligned left, right or centred, cut short with an
    // ellipsis where it does not fit. Its width as written.
    double Line(const Metrics& font, const char* name, double size, double x, double y,
                double width, double box_height, char align, std::string text) {
        // The drawn width is returned so the caller can give the space left over to a neighbouring
        // text.
        double drawn = Width(font, size, text);
        if (drawn > width) {
            const std::string ellipsis = "\x85";
            // Bytes are dropped from the end until the text plus its ellipsis fits. With nothing
            // left, the ellipsis alone is written, even where it is wider than width.
            while (!text.empty() && Width(font, size, text + ellipsis) > width)
                text.pop_back();
            text += ellipsis;
            drawn = Width(font, size, text);
        }
        double left = x;
        if (align == 'R') left = x + width - drawn;
        if (align == 'C') left = x + (width - drawn) / 2;
        // The line's ascent plus descent is centred in the box, and the baseline lies one ascent
        // below that line's top.
        const double baseline =
            y + (box_height - font.height * size / 1000) / 2 + font.ascent * size / 1000;
        out_ += "BT /";
        out_ += name;
        out_ += ' ';
        Number(out_, size);
        out_ += "Tf ";
        Number(out_, left);
        // Td takes a bottom-origin y, converted from the top as in Rect.
        Number(out_, height_ - baseline);
        out_ += "Td (";
        for (char c : text) {
            // Parentheses and backslash delimit or escape a PDF string literal, so each is
            // preceded by a backslash.
            if (c == '(' || c == ')' || c == '\\') out_ += '\\';
            out_ += c;
        }
        out_ += ") Tj ET\n";
        return drawn;
    }

    static double Width(const Metrics& font, double size, const std::string& text) {
        double units = 0;
        for (char c : text)
            units += font.widths[static_cast<unsigned char>(c)];
        // For example, three characters of 600 thousandths at 9 points are 1800 × 9 / 1000 = 16.2
        // points.
        return units * size / 1000;
    }

  private:
    std::string& out_;
    double height_;
};

struct LabelTexts {
    std::string code, price, description, human;
    std::vector<std::string> beside;  // a matrix's lines beside it
};

// Only the four label texts are re-encoded, and any one that fails refuses the label.
std::optional<LabelTexts> TextsOf(const Label& label) {
    LabelTexts texts;
    for (auto [from, to] :
         {std::pair{&label.stock_code, &texts.code}, std::pair{&label.sales_price, &texts.price},
          std::pair{&label.description, &texts.description},
          std::pair{&label.barcode_data, &texts.human}}) {
        std::optional<std::string> encoded = Encoded(*from);
        if (!encoded) return std::nullopt;
        *to = std::move(*encoded);
    }
    // The matrix's lines are built from the label's GTIN, lot and expiry; lot and expiry appear
    // only when present.
    if (label.symbology == Symbology::Gs1DataMatrix) {
        texts.beside.push_back("GTIN " + label.gtin);
        if (!label.lot.empty()) texts.beside.push_back("Lot " + label.lot);
        if (!label.expiry.empty()) texts.beside.push_back("Exp " + label.expiry);
    }
    return texts;
}

// The label at place (millimetres) on the page, as PaintPage paints it.
Status DrawLabel(Page& page, const LabelPlace& place_mm, const Label& label,
                 const LabelTexts& texts) {
    // Dereferenced without a check because DirectLabelsPdf returns before any drawing when the
    // fonts are missing.
    const auto& [bold, regular] = *Fonts();
    Result<BarPattern> pattern = EncodeBarcode(label);
    if (!pattern) return Error{pattern.error()};
    const double x = place_mm.x * kPointsPerMm, y = place_mm.y * kPointsPerMm;
    const double width = place_mm.width * kPointsPerMm, height = place_mm.height * kPointsPerMm;
    const double left = x + kPadding, top = y + kPadding;
    const double inner = width - 2 * kPadding, bottom = y + height - kPadding;
    // The height of one line at each text size, in points, used as the boxes the lines are centred
    // in.
    const double line = bold.height * kCodeSize / 1000;
    const double small_line = regular.height * kTextSize / 1000;

    // The price is drawn first so the left-aligned code gets only the width the price leaves, less
    // one padding; a price as wide as inner leaves the code 0.
    const double price = page.Line(bold, "F1", kCodeSize, left, top, inner, line, 'R', texts.price);
    page.Line(bold, "F1", kCodeSize, left, top, std::max(0.0, inner - price - kPadding), line, 'L',
              texts.code);
    page.Line(regular, "F2", kTextSize, left, top + line, inner, small_line, 'L',
              texts.description);
    // The symbol starts half a millimetre under the description.
    const double bars_top = top + line + small_line + 0.5 * kPointsPerMm;
    if (pattern->matrix) {
        const double quiet = 1;
        // The largest module that fits both the height left and half the inner width, with one
        // quiet module on each side; the matrix keeps square cells and leaves the other half for
        // its texts.
        const double module = std::min((bottom - bars_top) / (pattern->size.height() + 2 * quiet),
                                       inner / 2 / (pattern->size.width() + 2 * quiet));
        const double matrix_left = left + quiet * module, matrix_top = bars_top + quiet * module;
        for (const QRectF& cell : pattern->bars) {
            page.Rect(matrix_left + cell.x() * module, matrix_top + cell.y() * module,
                      cell.width() * module, cell.height() * module);
        }
        page.Fill();
        // The beside texts start one quiet module past the matrix's right edge and take the rest
        // of the inner width.
        const double text_left = matrix_left + (pattern->size.width() + quiet) * module;
        double text_top = matrix_top;
        for (const std::string& text : texts.beside) {
            page.Line(regular, "F2", kTextSize, text_left, text_top, left + inner - text_left,
                      small_line, 'L', text);
            text_top += small_line;
        }
        return {};
    }
    const double bars_height = bottom - bars_top - small_line;
    // The module comes from the label's full width, not the padded one, with 11 quiet modules on
    // each side. For example, 95 modules on a 50 mm label give 141.73 / 117, about 1.21 points.
    const double module = width / (pattern->size.width() + 2 * kQuietModules);
    // The bars are centred across the full label and stretched vertically to fill the space above
    // the human-readable line.
    const double bars_left = x + (width - pattern->size.width() * module) / 2;
    const double scale_y = bars_height / pattern->size.height();
    for (const QRectF& bar : pattern->bars) {
        page.Rect(bars_left + bar.x() * module, bars_top + bar.y() * scale_y, bar.width() * module,
                  bar.height() * scale_y);
    }
    page.Fill();
    // The human-readable line sits under the bars, centred and cut with an ellipsis like the other
    // texts.
    page.Line(regular, "F2", kTextSize, left, bars_top + bars_height, inner, small_line, 'C',
              texts.human);
    return {};
}

// The page content compressed as the PDF's FlateDecode reads it, at zlib's fastest level.
std::string Compressed(const std::string& content) {
    // Level 1 trades size for speed.
    QByteArray packed = qCompress(reinterpret_cast<const uchar*>(content.data()),
                                  static_cast<qsizetype>(content.size()), 1);
    // qCompress puts the length in front of the zlib stream.
    return std::string(packed.constData() + 4, static_cast<std::size_t>(packed.size() - 4));
}

class PdfFile {
  public:
    PdfFile() { pdf_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }
    // Starts object number at the current end.
    void Object(int number) {
        // Numbers need not arrive in order: the offsets grow to hold the highest number, and
        // object n's offset is kept at index n - 1.
        if (offsets_.size() < static_cast<std::size_t>(number))
            offsets_.resize(static_cast<std::size_t>(number));
        offsets_[static_cast<std::size_t>(number - 1)] = pdf_.size();
        pdf_ += std::to_string(number) + " 0 obj\n";
    }
    std::string& Text() { return pdf_; }
    std::string Finish(int root, int info) {
        const std::size_t xref = pdf_.size();
        // The table starts with object 0, the head of the free list, so it has one entry more than
        // the objects written.
        pdf_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        for (std::size_t offset : offsets_) {
            char entry[24];
            // Each entry is 20 bytes: a ten-digit zero-padded offset, the generation, "n" and a
            // two-character line end.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            pdf_ += entry;
        }
        pdf_ += "trailer\n<</Size " + std::to_string(offsets_.size() + 1) + "/Root " +
                std::to_string(root) + " 0 R/Info " + std::to_string(info) + " 0 R>>\nstartxref\n" +
                std::to_string(xref) + "\n%%EOF\n";
        // Moves the text out, so the PdfFile holds nothing usable after Finish.
        return std::move(pdf_);
    }

  private:
    std::string pdf_;
    std::vector<std::size_t> offsets_;
};

// 1 catalog, 2 pages, 3 and 4 the fonts, 5 the document's information; each page and its
// content follow, from 6.
void WriteDocumentObjects(PdfFile& pdf, int pages) {
    std::string kids;
    // Page i is object 6 + 2i and its content is 7 + 2i; three pages, for example, give kids 6, 8
    // and 10.
    for (int page = 0; page < pages; ++page)
        kids += std::to_string(6 + 2 * page) + " 0 R ";
    pdf.Object(1);
    pdf.Text() += "<</Type/Catalog/Pages 2 0 R>>\nendobj\n";
    pdf.Object(2);
    pdf.Text() +=
        "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages) + ">>\nendobj\n";
    // Objects 3 and 4 are what F1 and F2 name in each page's resources.
    pdf.Object(3);
    pdf.Text() +=
        "<</Type/Font/Subtype/Type1/BaseFont/Helvetica-Bold/Encoding/WinAnsiEncoding>>\n"
        "endobj\n";
    pdf.Object(4);
    pdf.Text() +=
        "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>\n"
        "endobj\n";
    pdf.Object(5);
    pdf.Text() += "<</Creator(Ovrin Torvadin Adjustments In)>>\nendobj\n";
}

}  // namespace

std::optional<Result<std::string>> DirectLabelsPdf(LabelStock stock,
                                                   const std::vector<Label>& labels) {
    // These failures return nothing rather than an error, so the caller draws the labels another
    // way. Both checks come before the empty check for that reason.
    if (!Fonts()) return std::nullopt;
    std::vector<LabelTexts> texts;
    texts.reserve(labels.size());
    for (const Label& label : labels) {
        std::optional<LabelTexts> encoded = TextsOf(label);
        if (!encoded) return std::nullopt;
        texts.push_back(std::move(*encoded));
    }
    // This check must come before places.back(), which needs at least one label.
    if (labels.empty()) return Result<std::string>(Error{"there are no labels to print"});
    const PageSize size = PageOf(stock);
    const double page_width = size.width * kPointsPerMm, page_height = size.height * kPointsPerMm;
    const std::vector<LabelPlace> places = PlaceLabels(stock, labels.size());
    // The page count comes from the last place, which relies on PlaceLabels giving places in page
    // order.
    const int pages = places.back().page + 1;

    PdfFile pdf;
    WriteDocumentObjects(pdf, pages);
    std::string media;
    Number(media, page_width);
    Number(media, page_height);
    std::size_t next = 0;
    std::string content;
    for (int page = 0; page < pages; ++page) {
        content.clear();
        Page drawing(content, page_height);
        // Sets the fill colour to black once per page, before any rectangle or text.
        content += "0 g\n";
        // Walks the labels in order, drawing each while its place is on this page; next carries
        // over to the following page.
        for (; next < labels.size() && places[next].page == page; ++next) {
            Status drawn = DrawLabel(drawing, places[next], labels[next], texts[next]);
            // One label whose barcode cannot be encoded fails the whole document.
            if (!drawn) return Result<std::string>(Error{drawn.error()});
        }
        // content is cleared and reused for each page; the stream holds the compressed copy, and
        // its Length is that copy's byte count.
        const std::string stream = Compressed(content);
        pdf.Object(6 + 2 * page);
        pdf.Text() += "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + media +
                      "]/Resources<</Font<</F1 3 0 R/F2 4 0 R>>>>/Contents " +
                      std::to_string(7 + 2 * page) + " 0 R>>\nendobj\n";
        pdf.Object(7 + 2 * page);
        pdf.Text() +=
            "<</Length " + std::to_string(stream.size()) + "/Filter/FlateDecode>>\nstream\n";
        pdf.Text() += stream;
        pdf.Text() += "\nendstream\nendobj\n";
    }
    // Object 1 is the catalog and 5 the information dictionary, as WriteDocumentObjects numbered
    // them.
    return Result<std::string>(pdf.Finish(1, 5));
}

}  // namespace ovrin::labels
