#pragma once

#include <string>
#include <vector>

#include "label_content.h"
#include "label_layout.h"
#include "platform/base/result.h"

namespace ovrin::labels {

// The dots a millimetre of the thermal printers ZPL is written for (203 dpi).
inline constexpr int kZplDotsPerMm = 8;

// The labels as ZPL II for a thermal printer, each the size of one label of the stock: one
// format (^XA ... ^XZ) for each run of equal labels, printed as many times as the run is long
// (^PQ). Text is UTF-8 (^CI28) with ^, ~ and _ written as hex escapes (^FH); the barcode is the
// label's own: EAN-13 (^BE), Code 128 (^BC, automatic subsets), GS1-128 (^BC in its GS1 mode, the
// element string with its identifiers in parentheses) or GS1 DataMatrix (^BX, FNC1 first).
Result<std::string> LabelsZpl(LabelStock stock, const std::vector<Label>& labels);

}  // namespace ovrin::labels
