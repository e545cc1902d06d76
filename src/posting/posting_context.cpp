/*
 * Gathers the run's workspace, decimal places, product key and data path into a PostingContext,
 * binding settings and store by reference.
 */
#include "posting_context.h"

namespace ovrin {

PostingContext PostingContextOf(ProgramValues& values, registry::SettingsStore& store) {
    return PostingContext{
        .workspace = values.Session.SdoWorkspace,
        .qty_decimals = values.Company.QtyDecimals,
        .unit_decimals = values.Company.UnitDecimals,
        .settings = values.Settings,
        .store = store,
        .product_key = values.Startup.ProductKey,
        .data_path = values.Session.SageDataPath,
    };
}

}  // namespace ovrin
