#include "pg_database.h"

namespace ovrin::pg {

namespace {
// Names compare folded to lower case under the "C" collation, which the company's unique indexes
// are built on; rows read inside a write transaction are locked until it ends.
class PgDialectImpl : public db::Dialect {
  public:
    std::string SameNames(std::string_view column, std::string_view other) const override {
        return Folded(column) + " = " + Folded(other);
    }
    std::string StartsWith(std::string_view column, int parameter) const override {
        return Folded(StartOf(column, parameter)) + " = " + Folded(Parameter(parameter));
    }
    std::string LockRows(std::string_view table) const override {
        return " FOR UPDATE OF " + std::string(table);
    }
    std::string_view NameCollation() const override { return {}; }
    std::string NameKey(std::string_view column) const override {
        return "(" + Folded(column) + ")";
    }
    std::string_view IntegerType() const override { return "bigint"; }
    std::string PrefixThenDigits(std::string_view column, std::string_view prefix,
                                 int digits) const override {
        return std::string(column) + " ~ '^" + std::string(prefix) + "[0-9]{" +
               std::to_string(digits) + "}$'";
    }
    std::string_view LayoutVersionQuery() const override {
        return "SELECT version FROM company_schema";
    }
    std::string_view TrySessionLock() const override { return "SELECT pg_try_advisory_lock(?1)"; }

  private:
    static std::string Folded(std::string_view expression) {
        return "lower(" + std::string(expression) + " COLLATE \"C\")";
    }
};
}  // namespace

const db::Dialect& PgDialect() {
    static const PgDialectImpl dialect;
    return dialect;
}

}  // namespace ovrin::pg
