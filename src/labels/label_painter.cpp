#include "label_painter.h"

#include <zint.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "label_pdf.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/company_file.h"

namespace ovrin::labels {

namespace {
constexpr double kMmPerInch = 25.4;
constexpr double kPadding = 2;  // mm inside the label's edge
// Quiet zone either side of the bars, in modules: EAN-13 asks 11 and 7, Code 128 asks 10.
constexpr double kQuietModules = 11;

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

QString Shown(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsGs1(const Label& label) {
    return label.symbology == Symbology::Gs1_128 || label.symbology == Symbology::Gs1DataMatrix;
}

// Black rectangles in one call: a document gets them as one run of shapes.
void FillRects(QPainter& painter, const std::vector<QRectF>& rects) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(rects.data(), static_cast<int>(rects.size()));
    painter.restore();
}

// One line of text in box, aligned as asked and centred upright, cut short with an ellipsis where
// it does not fit; shaped once, whatever device draws it. Its width as drawn.
double DrawLine(QPainter& painter, const QFont& font, const QFontMetricsF& metrics,
                const QRectF& box, Qt::Alignment align, const QString& text) {
    auto lay_out = [&](QTextLayout& layout) {
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return line.isValid() ? line.naturalTextWidth() : 0.0;
    };
    QTextLayout layout(text, font, painter.device());
    double width = lay_out(layout);
    if (width > box.width()) {
        layout.setText(metrics.elidedText(text, Qt::ElideRight, box.width()));
        width = lay_out(layout);
    }
    double x = box.left();
    if (align & Qt::AlignRight) x = box.right() - width;
    if (align & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
    layout.draw(&painter, QPointF(x, box.top() + (box.height() - metrics.height()) / 2));
    return width;
}

}  // namespace

Result<BarPattern> EncodeBarcode(const Label& label) {
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return Error{"the barcode could not be made"};
    symbol->show_hrt = 0;  // the label prints its own text
    switch (label.symbology) {
        case Symbology::Ean13:
            symbol->symbology = BARCODE_EANX;
            break;
        case Symbology::Code128:
            symbol->symbology = BARCODE_CODE128;
            break;
        case Symbology::Gs1_128:
            symbol->symbology = BARCODE_GS1_128;
            break;
        case Symbology::Gs1DataMatrix:
            symbol->symbology = BARCODE_DATAMATRIX;
            break;
    }
    // The code is UTF-8: zint writes it as the Latin-1 that readers take from Code 128, or
    // refuses a character Latin-1 lacks, rather than print its bytes as other letters. A GS1
    // element string is read with its identifiers in parentheses, each element checked.
    symbol->input_mode = IsGs1(label) ? GS1_MODE | GS1PARENS_MODE : UNICODE_MODE;
    symbol->height = 40;
    const auto* data = reinterpret_cast<const unsigned char*>(label.barcode_data.data());
    int encoded = ZBarcode_Encode(symbol.get(), data, static_cast<int>(label.barcode_data.size()));
    if (encoded >= ZINT_ERROR) {
        return Error{"the barcode of " + label.stock_code +
                     " could not be made: " + symbol->errtxt};
    }
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        return Error{"the barcode of " + label.stock_code +
                     " could not be drawn: " + symbol->errtxt};
    }
    // The narrowest bar is one module: the pattern is measured in modules from its first bar,
    // whatever units zint drew in.
    double module = 0, first = 0, last = 0, low = 0, high = 0;
    bool any = false;
    for (zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next) {
        if (!any || rect->width < module) module = rect->width;
        if (!any || rect->x < first) first = rect->x;
        if (!any || rect->x + rect->width > last) last = rect->x + rect->width;
        if (!any || rect->y < low) low = rect->y;
        if (!any || rect->y + rect->height > high) high = rect->y + rect->height;
        any = true;
    }
    BarPattern pattern;
    if (!any || module <= 0) return Error{"the barcode of " + label.stock_code + " has no bars"};
    // A matrix is measured in modules both ways: its squares keep their shape.
    pattern.matrix = label.symbology == Symbology::Gs1DataMatrix;
    const double unit_y = pattern.matrix ? module : 1;
    for (zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next) {
        pattern.bars.emplace_back((rect->x - first) / module, (rect->y - low) / unit_y,
                                  rect->width / module, rect->height / unit_y);
    }
    pattern.size = QSizeF((last - first) / module, (high - low) / unit_y);
    if (pattern.bars.empty()) return Error{"the barcode of " + label.stock_code + " has no bars"};
    return pattern;
}

namespace {
// The label's fonts, in point sizes: the device's own resolution turns them into dots. Made once
// a page, not once a label.
struct LabelFonts {
    explicit LabelFonts(QPaintDevice* device)
        : code(CodeFont()),
          text(TextFont()),
          code_metrics(code, device),
          text_metrics(text, device) {}
    static QFont CodeFont() {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        font.setBold(true);
        return font;
    }
    static QFont TextFont() {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(7);
        return font;
    }
    QFont code;
    QFont text;
    QFontMetricsF code_metrics;
    QFontMetricsF text_metrics;
};

// A matrix symbol at the left of place, as tall as it allows, each module a whole number of dots
// where the device allows; beside it, what it holds for a person to read.
void PaintMatrix(QPainter& painter, const BarPattern& pattern, const QRectF& place,
                 const Label& label, const LabelFonts& fonts) {
    const double quiet = 1;  // module, around the symbol
    double module = std::min(place.height() / (pattern.size.height() + 2 * quiet),
                             place.width() / 2 / (pattern.size.width() + 2 * quiet));
    if (module >= 2) module = std::floor(module);
    const double left = place.left() + quiet * module;
    const double top = place.top() + quiet * module;
    std::vector<QRectF> cells;
    cells.reserve(pattern.bars.size());
    for (const QRectF& cell : pattern.bars) {
        cells.emplace_back(left + cell.x() * module, top + cell.y() * module, cell.width() * module,
                           cell.height() * module);
    }
    FillRects(painter, cells);
    const QFontMetricsF& metrics = fonts.text_metrics;
    const double text_left = left + (pattern.size.width() + quiet) * module;
    const double width = place.right() - text_left;
    QStringList lines{QStringLiteral("GTIN ") + Shown(label.gtin)};
    if (!label.lot.empty()) lines << QStringLiteral("Lot ") + Shown(label.lot);
    if (!label.expiry.empty()) lines << QStringLiteral("Exp ") + Shown(label.expiry);
    double y = top;
    for (const QString& text : lines) {
        DrawLine(painter, fonts.text, metrics, QRectF(text_left, y, width, metrics.height()),
                 Qt::AlignLeft, text);
        y += metrics.height();
    }
}

Status PaintLabel(QPainter& painter, const QRectF& place_mm, double dots_per_mm, const Label& label,
                  const LabelFonts& fonts) {
    Result<BarPattern> pattern = EncodeBarcode(label);
    if (!pattern) return Error{pattern.error()};
    const QRectF place(place_mm.x() * dots_per_mm, place_mm.y() * dots_per_mm,
                       place_mm.width() * dots_per_mm, place_mm.height() * dots_per_mm);
    const double padding = kPadding * dots_per_mm;
    const QRectF inside = place.adjusted(padding, padding, -padding, -padding);
    painter.save();
    painter.setPen(Qt::black);
    const QFontMetricsF& code_metrics = fonts.code_metrics;
    const QFontMetricsF& text_metrics = fonts.text_metrics;
    const double line = code_metrics.height();
    const double small_line = text_metrics.height();

    const double price_width = DrawLine(painter, fonts.code, code_metrics,
                                        QRectF(inside.left(), inside.top(), inside.width(), line),
                                        Qt::AlignRight, Shown(label.sales_price));
    const double code_width = std::max(0.0, inside.width() - price_width - padding);
    DrawLine(painter, fonts.code, code_metrics,
             QRectF(inside.left(), inside.top(), code_width, line), Qt::AlignLeft,
             Shown(label.stock_code));
    DrawLine(painter, fonts.text, text_metrics,
             QRectF(inside.left(), inside.top() + line, inside.width(), small_line), Qt::AlignLeft,
             Shown(label.description));

    const double top = inside.top() + line + small_line + 0.5 * dots_per_mm;
    if (pattern->matrix) {
        PaintMatrix(painter, *pattern,
                    QRectF(inside.left(), top, inside.width(), inside.bottom() - top), label,
                    fonts);
        painter.restore();
        return {};
    }
    // The barcode fills the rest, as wide as the label allows with its quiet zones; each
    // module a whole number of dots where the device allows, so bars keep their proportions.
    const double height = inside.bottom() - top - small_line;
    const double quiet_modules = pattern->size.width() + 2 * kQuietModules;
    double module = place.width() / quiet_modules;
    if (module >= 2) module = std::floor(module);
    const double left =
        std::round(place.left() + (place.width() - pattern->size.width() * module) / 2);
    const double scale_y = height / pattern->size.height();
    // Whole dots: a document's numbers stay short, and a bar's edges fall on the device's grid.
    std::vector<QRectF> bars;
    bars.reserve(pattern->bars.size());
    for (const QRectF& bar : pattern->bars) {
        bars.emplace_back(left + bar.x() * module, std::round(top + bar.y() * scale_y),
                          bar.width() * module, std::round(bar.height() * scale_y));
    }
    FillRects(painter, bars);
    DrawLine(painter, fonts.text, text_metrics,
             QRectF(inside.left(), top + height, inside.width(), small_line), Qt::AlignHCenter,
             Shown(label.barcode_data));
    painter.restore();
    return {};
}
}  // namespace

int PageCount(LabelStock stock, std::size_t labels) {
    std::vector<LabelPlace> places = PlaceLabels(stock, labels);
    return places.empty() ? 0 : places.back().page + 1;
}

Status PaintPage(QPainter& painter, double dots_per_mm, LabelStock stock,
                 const std::vector<Label>& labels, int page) {
    std::vector<LabelPlace> places = PlaceLabels(stock, labels.size());
    const LabelFonts fonts(painter.device());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const LabelPlace& place = places[i];
        if (place.page != page) continue;
        Status painted = PaintLabel(painter, QRectF(place.x, place.y, place.width, place.height),
                                    dots_per_mm, labels[i], fonts);
        if (!painted) return painted;
    }
    return {};
}

Result<QImage> RenderPage(LabelStock stock, const std::vector<Label>& labels, int page, int dpi) {
    PageSize size = PageOf(stock);
    QImage image(static_cast<int>(size.width / kMmPerInch * dpi),
                 static_cast<int>(size.height / kMmPerInch * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(dpi / kMmPerInch * 1000));
    image.setDotsPerMeterY(static_cast<int>(dpi / kMmPerInch * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    Status painted = PaintPage(painter, dpi / kMmPerInch, stock, labels, page);
    painter.end();
    if (!painted) return Error{painted.error()};
    return image;
}

Status PaintLabels(QPagedPaintDevice& device, int resolution, LabelStock stock,
                   const std::vector<Label>& labels) {
    if (labels.empty()) return Error{"there are no labels to print"};
    PageSize size = PageOf(stock);
    device.setPageLayout(
        QPageLayout(QPageSize(QSizeF(size.width, size.height), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device)) return Error{"the labels could not be printed"};
    int pages = PageCount(stock, labels.size());
    for (int page = 0; page < pages; ++page) {
        if (page > 0) device.newPage();
        Status painted = PaintPage(painter, resolution / kMmPerInch, stock, labels, page);
        if (!painted) return painted;
    }
    painter.end();
    return {};
}

Result<std::string> LabelsPdf(LabelStock stock, const std::vector<Label>& labels) {
    if (labels.empty()) return Error{"there are no labels to print"};
    // Qt's writer embeds a font and places every glyph: only what Helvetica cannot show goes there.
    if (std::optional<Result<std::string>> direct = DirectLabelsPdf(stock, labels))
        return std::move(*direct);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Status painted;
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Ovrin Torvadin Adjustments In"));
        painted = PaintLabels(pdf, pdf.resolution(), stock, labels);
    }
    if (!painted) return Error{painted.error()};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Status WriteLabelsPdf(const std::string& path, LabelStock stock, const std::vector<Label>& labels) {
    Result<std::string> pdf = LabelsPdf(stock, labels);
    if (!pdf) return Error{pdf.error()};
    // Whole on the disk before it takes the name, so a failed write leaves no half PDF; with the
    // mode of the company's shared files, where a PDF writer would make it readable by everyone.
    Status written = WriteWholeFile(path, pdf.value(), sdo::kSharedFileMode);
    if (!written) return Error{"the file " + path + " could not be written: " + written.error()};
    return {};
}

}  // namespace ovrin::labels
