#include "posting_context.h"

#include "support/library.h"

namespace ovrin {

PostingContext PostingContextOf(Library& library) {
    ProgramValues& values = library.values;
    return PostingContext{
        .workspace = values.Session.SdoWorkspace,
        .qty_decimals = values.QtyDecimals,
        .unit_decimals = values.UnitDecimals,
        .settings = values.Settings,
        .store = library.store,
        .product_key = values.Startup.ProductKey,
        .data_path = values.Session.SageDataPath,
    };
}

}  // namespace ovrin
