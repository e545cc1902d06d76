#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/sdo/data_object.h"
#include "platform/sdo/stock_tran.h"
#include "platform/sdo/workspace.h"

namespace ovrin {

// A field of the current record as text; empty when the object cannot give it.
std::string FieldText(sdo::SdoObject& object, sdo::FieldName field);

// A field of the current record as a number; none when it is empty (the company does not know
// it) or the object cannot give it.
std::optional<double> FieldNumber(sdo::SdoObject& object, sdo::FieldName field);

// The company's transactions on the open workspace, keyed by field = key for Find.
Result<std::unique_ptr<sdo::StockTran>> TransactionsKeyed(sdo::Workspace& workspace,
                                                          sdo::FieldName field,
                                                          const sdo::Value& key);

// The reference of the transaction posted under that key; nothing when none was. An error when
// the company did not answer, which never reads as "none".
Result<std::optional<std::string>> ReferencePostedUnder(sdo::Workspace& workspace,
                                                        const std::string& posting_key);

}  // namespace ovrin
