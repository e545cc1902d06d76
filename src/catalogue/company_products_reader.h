#pragma once

#include <functional>
#include <string>

#include "platform/base/result.h"
#include "platform/sdo/stock_record.h"
#include "product_catalogue.h"
#include "support/company_connection.h"

namespace ovrin {

// Reads every stock record through the data objects, in their order, keeping those that pass
// the selection field (none when it is "" or "None"). progress(i, count) runs for every record.
// Fails, without a half-built list, when the company data reports an error.
Result<ProductCatalogue> ReadCatalogue(sdo::StockRecord& records,
                                       const std::string& selection_field,
                                       const std::function<void(long, long)>& progress);

// The same over the open company, with product records of its own.
Result<ProductCatalogue> LoadCatalogue(CompanyConnection& connection,
                                       const std::string& selection_field,
                                       const std::function<void(long, long)>& progress);

}  // namespace ovrin
