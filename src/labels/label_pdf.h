#pragma once

#include <optional>
#include <string>
#include <vector>

#include "label_content.h"
#include "label_layout.h"
#include "platform/base/result.h"

namespace ovrin::labels {

// The labels as a PDF written directly: a sheet a page, its bars as filled rectangles and its
// texts in the PDF's own Helvetica, measured by the metric-compatible Liberation Sans, so a label
// costs a few hundred bytes and no font is embedded. Laid out as PaintPage lays a label out.
// Nothing when a text holds a character Helvetica's encoding (Windows-1252) lacks, or when the
// fonts that measure it are not installed: such labels are drawn through Qt instead.
std::optional<Result<std::string>> DirectLabelsPdf(LabelStock stock,
                                                   const std::vector<Label>& labels);

}  // namespace ovrin::labels
