/*
 * Formats adjustment-in references and moves a company's next adjustment-in number.
 * SetNextAdjustmentNumber opens the company for writing and works inside one transaction. It locks
 * the setup row, refuses a number whose reference is already in stock_tran unless forced, and
 * stores the new counter before committing.
 */
#include "adjustment_series.h"

#include <cstdio>

#include "company_store.h"

namespace ovrin::sdo {

std::string AdjustmentInReference(std::int64_t number) {
    char text[16];
    // The number is padded to six digits: 42 gives "AI000042".
    std::snprintf(text, sizeof text, "AI%06lld", static_cast<long long>(number));
    return text;
}

Status SetNextAdjustmentNumber(const std::filesystem::path& folder, std::int64_t next, bool force) {
    if (next < 1 || next > kHighestAdjustmentNumber) {
        return Error{"The next number must be from 1 to " +
                     std::to_string(kHighestAdjustmentNumber)};
    }
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Write);
    if (!db) return Error{db.error()};
    Result<db::Transaction> transaction = db::Transaction::Begin(**db);
    if (!transaction) return CompanyWriteError(folder, **db, transaction.error());
    // Held until the commit, so no posting takes a number between the check and the change.
    Result<db::Statement> counter = (*db)->Prepare(
        "SELECT last_adjustment_in FROM setup WHERE id = 1" + (*db)->dialect().LockRows("setup"));
    Result<bool> row = counter ? counter->Step() : Result<bool>(Error{counter.error()});
    if (!row) return Error{row.error()};
    // The counter lives in the set-up row with id 1, so a company without that row is refused.
    if (!row.value()) return Error{"The company in " + folder.string() + " has no set-up record"};
    const std::string reference = AdjustmentInReference(next);
    if (!force) {
        Result<db::Statement> held =
            (*db)->Prepare("SELECT count(*) FROM stock_tran WHERE reference = ?1");
        if (!held) return Error{held.error()};
        held->Bind(1, reference);
        Result<bool> counted = held->Step();
        if (!counted) return Error{counted.error()};
        // count(*) always yields a row, so the count alone decides: any stock transaction under
        // the reference stops the change.
        if (counted.value() && held->ColumnInt(0) > 0) {
            return Error{"The company in " + folder.string() + " already holds " + reference +
                         "; give --force to go on from there all the same"};
        }
    }
    Result<db::Statement> set =
        (*db)->Prepare("UPDATE setup SET last_adjustment_in = ?1 WHERE id = 1");
    if (!set) return Error{set.error()};
    // The column holds the last number used, so a next of 500 is stored as 499.
    set->Bind(1, next - 1);
    if (Status changed = set->Run(); !changed)
        return CompanyWriteError(folder, **db, changed.error());
    if (Status committed = transaction->Commit(); !committed) {
        return CompanyWriteError(folder, **db, committed.error());
    }
    return {};
}

}  // namespace ovrin::sdo
