/*
 * Runs a one-parameter query per key and gives take each key's index and first row, or nullptr, in
 * key order. Without pipelining, one statement is rebound for each key. With pipelining, one
 * statement per key is bound, all are sent by SendTogether, then each is stepped in turn. The
 * first failure returns at once.
 */
#include "query_each.h"

namespace ovrin::db {

namespace {
Status TakeFirstRow(Statement& query, std::size_t key,
                    const std::function<void(std::size_t, const Statement*)>& take) {
    Result<bool> row = query.Step();
    if (!row) return Error{row.error()};
    // The row pointer is only good inside take, since Reset follows.
    take(key, row.value() ? &query : nullptr);
    query.Reset();
    return {};
}
}  // namespace

Status QueryEach(Database& db, std::string_view sql, const std::vector<std::string>& keys,
                 const std::function<void(std::size_t key, const Statement* row)>& take) {
    if (keys.empty()) return {};
    if (!db.Pipelines()) {
        Result<Statement> query = db.Prepare(sql);
        if (!query) return Error{query.error()};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            query->Bind(1, keys[i]);
            if (Status taken = TakeFirstRow(query.value(), i, take); !taken) return taken;
        }
        return {};
    }
    std::vector<Statement> queries;
    std::vector<Statement*> together;
    // Needed because together holds pointers into queries, which a reallocation would leave
    // dangling.
    queries.reserve(keys.size());
    for (const std::string& key : keys) {
        Result<Statement> query = db.Prepare(sql);
        if (!query) return Error{query.error()};
        query->Bind(1, key);
        queries.push_back(std::move(query.value()));
        together.push_back(&queries.back());
    }
    if (Status sent = db.SendTogether(together); !sent) return sent;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (Status taken = TakeFirstRow(queries[i], i, take); !taken) return taken;
    }
    return {};
}

}  // namespace ovrin::db
