#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/sdo/stock_record.h"
#include "platform/sdo/workspace.h"

namespace ovrin::bench {

// One pass over every stock record of the company in folder, reading the two fields the
// product list is made of, as the program's product load does: connect, walk, disconnect.
// Returns the bytes read, so the work cannot be optimised away.
inline std::size_t EnumerateStock(sdo::Workspace& workspace, const std::string& folder) {
    std::size_t bytes = 0;
    if (!workspace.Connect(folder, "MANAGER", "")) std::abort();
    auto record = workspace.CreateObjectAs<sdo::StockRecord>("StockRecord").value();
    long count = record->Count().value();
    for (long i = 1; i <= count; ++i) {
        Result<bool> moved = i == 1 ? record->MoveFirst() : record->MoveNext();
        if (!moved || !moved.value()) break;
        std::string code = record->Get(sdo::field::kStockCode).value().ToText();
        std::string description = record->Get(sdo::field::kDescription).value().ToText();
        bytes += code.size() + description.size();
    }
    record.reset();
    workspace.Disconnect();
    return bytes;
}

}  // namespace ovrin::bench
