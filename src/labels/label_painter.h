#pragma once

#include <QImage>
#include <QRectF>
#include <string>
#include <vector>

#include "label_content.h"
#include "label_layout.h"
#include "platform/base/result.h"

class QPagedPaintDevice;
class QPainter;

namespace ovrin::labels {

// The bars of the label's barcode as zint lays them out, in zint's units (one module = 1 wide),
// with the symbol's whole size: drawn scaled into any rectangle. A matrix symbol's cells are
// measured in modules both ways, and keep their shape when drawn.
struct BarPattern {
    std::vector<QRectF> bars;
    QSizeF size;
    bool matrix = false;
};
Result<BarPattern> EncodeBarcode(const Label& label);

// Paints page (from 0) of the labels on the stock.
Status PaintPage(QPainter& painter, double dots_per_mm, LabelStock stock,
                 const std::vector<Label>& labels, int page);
int PageCount(LabelStock stock, std::size_t labels);

// The page as an image at dpi, painted by the same code as the printer.
Result<QImage> RenderPage(LabelStock stock, const std::vector<Label>& labels, int page, int dpi);

// Paints every page on a paged device (a printer, a PDF) of that resolution, its pages set to
// the stock's size without margins.
Status PaintLabels(QPagedPaintDevice& device, int resolution, LabelStock stock,
                   const std::vector<Label>& labels);

// Writes every page to a PDF at path, whole: written under a temporary name, then renamed. Labels
// whose texts Helvetica shows are written directly (see DirectLabelsPdf), others through Qt.
Status WriteLabelsPdf(const std::string& path, LabelStock stock, const std::vector<Label>& labels);
// The same PDF's bytes, for standard output.
Result<std::string> LabelsPdf(LabelStock stock, const std::vector<Label>& labels);

}  // namespace ovrin::labels
