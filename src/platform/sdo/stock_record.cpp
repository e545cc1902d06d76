/*
 * Reads and writes product rows of the stock table through one object that holds a single current
 * record. Stepping uses a streamed statement in enumeration_ that selects only the fields marked
 * in wanted_, and enumeration_columns_ maps each field to its column there, or to -1. Find and
 * LoadById read a whole row through single_ into found_ and reset it at once. Values given to Set
 * wait in written_ until Update turns them into an INSERT or UPDATE and reloads the stored row.
 * Edit or AddNew must come before Update, and row_ tells Get where the current record's values
 * are.
 */
#include "stock_record.h"

#include "platform/db/query_each.h"

#include <string>

namespace ovrin::sdo {

namespace {
// Field order matches the column order of kColumns (after the id in column 0).
constexpr FieldInfo kStockFields[] = {
    {field::kStockCode, FieldType::Text},    {field::kDescription, FieldType::Text},
    {field::kSalesPrice, FieldType::Number}, {field::kLastPurchasePrice, FieldType::Number},
    {field::kCustom1, FieldType::Text},      {field::kCustom2, FieldType::Text},
    {field::kCustom3, FieldType::Text},      {field::kWebPublish, FieldType::Integer},
    {field::kQtyInStock, FieldType::Number},
};
// Indexed by field place, so the order must stay the same as kStockFields; EnumerateAfter and
// Update build their SQL from it.
constexpr const char* kColumnNames[] = {
    "stock_code", "description", "sales_price", "last_purchase_price", "custom_1",
    "custom_2",   "custom_3",    "web_publish", "qty_in_stock",
};
// The full row for LoadById and Find; TakeFoundRow reads field i from column i + 1, so after the
// id the order must match kStockFields.
constexpr const char* kColumns =
    "id, stock_code, description, sales_price, last_purchase_price, custom_1, custom_2, "
    "custom_3, web_publish, qty_in_stock";
// The place of STOCK_CODE in kStockFields, used to read the code written before Find or an AddNew.
constexpr std::size_t kStockCode = 0;

// The column is passed apart from the field because a field sits at a different column in the
// stepping statement than in the full row. Integer and Byte fields read as integers, Text as a
// copied string, and every other type as a double.
Value ColumnValue(const db::Statement& row, std::size_t field, int column) {
    switch (kStockFields[field].type) {
        case FieldType::Text:
            return Value(std::string(row.ColumnText(column)));
        case FieldType::Integer:
        case FieldType::Byte:
            return Value(row.ColumnInt(column));
        default:
            return Value(row.ColumnDouble(column));
    }
}

// A value with no number binds 0. For Integer and Byte fields the double is truncated by the cast,
// so 3.7 binds 3.
void BindValue(db::Statement& statement, int index, const Value& value, FieldType type) {
    switch (type) {
        case FieldType::Text:
            statement.Bind(index, value.ToText());
            break;
        case FieldType::Integer:
        case FieldType::Byte:
            statement.Bind(index, static_cast<std::int64_t>(value.ToNumber().value_or(0)));
            break;
        default:
            statement.Bind(index, value.ToNumber().value_or(0));
            break;
    }
}
}  // namespace

// A written value wins over the stored one, so a field Set during Edit or AddNew reads back as
// written. With no current row or a closed connection the result is an empty Value, not an error.
Result<Value> StockRecord::Get(FieldName field) {
    std::optional<std::size_t> index = FindField(kStockFields, field);
    if (!index) return Report<Value>(UnknownFieldError(field), kUnknownField);
    if (written_[*index]) return *written_[*index];
    if (row_ == Row::None || !connection_->open()) return Value();
    if (row_ == Row::Enumerating) {
        int column = enumeration_columns_[*index];
        if (column >= 0) return ColumnValue(enumeration_, *index, column);
        // A field the stepping statement does not carry: read this record whole, and carry the
        // field from the next step on.
        wanted_[*index] = true;
        // LoadById sets row_ to Found and resets enumeration_. The next MoveNext then goes through
        // EnumerateAfter(current_id_), where wanted_ now differs from enumerated_, and it prepares
        // a statement that carries this field too.
        if (Status loaded = LoadById(current_id_); !loaded) return loaded.failure();
    }
    return found_[*index];
}

// Only marks the field. It takes effect when EnumerateAfter next rebuilds the statement, which
// happens on MoveFirst or on a MoveNext from a found record.
Status StockRecord::Carry(FieldName field) {
    std::optional<std::size_t> index = FindField(kStockFields, field);
    if (!index) return UnknownFieldError(field);
    wanted_[*index] = true;
    return {};
}

std::optional<std::size_t> StockRecord::FieldIndex(FieldName field) {
    return FindField(kStockFields, field);
}

std::optional<std::string_view> StockRecord::PeekText(FieldName field) const {
    std::optional<std::size_t> index = FieldIndex(field);
    if (!index) return std::nullopt;
    return PeekText(*index);
}

// The view points into the stepping statement's column. Nothing is returned for an out-of-range
// place, a non-text field, a written field (Get would give the written value), a record not
// reached by stepping, or an uncarried field.
std::optional<std::string_view> StockRecord::PeekText(std::size_t field) const {
    if (field >= kFieldCount || kStockFields[field].type != FieldType::Text || written_[field] ||
        row_ != Row::Enumerating || enumeration_columns_[field] < 0) {
        return std::nullopt;
    }
    return enumeration_.ColumnText(enumeration_columns_[field]);
}

// Only written_ changes, and it changes in any mode; the database is untouched until Update, and a
// move, Edit or AddNew discards the value.
Status StockRecord::Set(FieldName field, const Value& value) {
    std::optional<std::size_t> index = FindField(kStockFields, field);
    if (!index) {
        return Fail(kUnknownField, UnknownFieldError(field).text);
    }
    Result<Value> coerced = CoerceToField(kStockFields[*index], value);
    if (!coerced) return Fail(kBadFieldValue, coerced.error());
    written_[*index] = std::move(coerced.value());
    return {};
}

// Count needs one row back, so a step that yields none is reported as a failure, the same as a
// failed step.
Result<long> StockRecord::Count() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    Result<db::Statement> count = connection_->db().Prepare("SELECT count(*) FROM stock");
    Result<bool> row = count ? count->Step() : Result<bool>(count.failure());
    if (!row || !row.value()) {
        return Fail(kWriteFailed, row ? "The products could not be counted" : row.error());
    }
    return static_cast<long>(count->ColumnInt(0));
}

// Leaves the statements alone; callers reset enumeration_ themselves where a read must not stay
// open.
void StockRecord::ForgetRow() {
    row_ = Row::None;
    mode_ = Mode::Browse;
    written_.fill(std::nullopt);
}

// At the end the statement is reset, so no read stays open once the walk is over. On a row, column
// 0 is the id.
Result<bool> StockRecord::StepEnumeration() {
    Result<bool> row = enumeration_.Step();
    if (!row) {
        ForgetRow();
        return Fail(kWriteFailed, row.error());
    }
    if (!row.value()) {
        ForgetRow();
        enumeration_.Reset();
        return false;
    }
    row_ = Row::Enumerating;
    current_id_ = enumeration_.ColumnInt(0);
    return true;
}

Result<bool> StockRecord::EnumerateAfter(std::int64_t id) {
    // Stepping through a million records costs in proportion to the columns each step
    // produces, so the statement carries only the fields this object has been asked for.
    if (!enumeration_.valid() || enumerated_ != wanted_) {
        std::string columns = "id";
        int next_column = 1;
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            enumeration_columns_[i] = wanted_[i] ? next_column++ : -1;
            if (wanted_[i]) columns += std::string(", ") + kColumnNames[i];
        }
        enumeration_ = db::Statement();
        // Streamed: a million records are read as they arrive, never held all at once.
        Result<db::Statement> prepared = connection_->db().PrepareStreamed(
            "SELECT " + columns + " FROM stock WHERE id > ?1 ORDER BY id");
        if (!prepared) return Fail(kWriteFailed, prepared.error());
        enumeration_ = std::move(prepared.value());
        enumerated_ = wanted_;
    }
    // Clears any written values and leaves Edit or AddNew mode before the first step.
    ForgetRow();
    enumeration_.Reset();
    enumeration_.Bind(1, id);
    return StepEnumeration();
}

// Starts after id 0, so only rows with an id above 0 are reached.
Result<bool> StockRecord::MoveFirst() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    return EnumerateAfter(0);
}

Result<bool> StockRecord::MoveNext() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    // No current record (past the end, after AddNew, or after a failed load) gives false rather
    // than an error.
    if (row_ == Row::None) return false;
    if (row_ == Row::Enumerating) {
        // A move discards unstored written values and leaves edit mode, the same as ForgetRow.
        written_.fill(std::nullopt);
        mode_ = Mode::Browse;
        return StepEnumeration();
    }
    // The current record came from Find or an update: carry on after it.
    return EnumerateAfter(current_id_);
}

// Only the pending value from Set, never the stored one.
std::optional<std::string> StockRecord::WrittenText(std::size_t field) const {
    if (!written_[field]) return std::nullopt;
    return written_[field]->ToText();
}

// single_ is prepared again on each call. When the row with this id is gone, the object is left
// with no current record and kRecordNotFound.
Status StockRecord::LoadById(std::int64_t id) {
    Result<db::Statement> prepared =
        connection_->db().Prepare(std::string("SELECT ") + kColumns + " FROM stock WHERE id = ?1");
    if (!prepared) return Fail(kWriteFailed, prepared.error());
    single_ = std::move(prepared.value());
    single_.Bind(1, id);
    Result<bool> row = single_.Step();
    if (!row || !row.value()) {
        single_.Reset();
        ForgetRow();
        if (!row) return Fail(kWriteFailed, row.error());
        return Fail(kRecordNotFound, "The product record is no longer there");
    }
    TakeFoundRow();
    return {};
}

void StockRecord::TakeFoundRow() {
    for (std::size_t i = 0; i < kFieldCount; ++i)
        found_[i] = ColumnValue(single_, i, static_cast<int>(i) + 1);
    current_id_ = single_.ColumnInt(0);
    single_.Reset();
    // enumeration_ is reset as well, so after a Find or load no stepping read stays open; MoveNext
    // then starts again after current_id_.
    enumeration_.Reset();
    row_ = Row::Found;
}

Result<bool> StockRecord::Find(bool partial) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    // The code is read before ForgetRow, which clears written_; so a Find consumes the written
    // code, and it must be written again for the next Find.
    std::optional<std::string> code = WrittenText(kStockCode);
    ForgetRow();
    enumeration_.Reset();
    // ForgetRow has already run, so a Find without a code still drops the current record.
    if (!code) return Fail(kMissingField, "Write STOCK_CODE before Find");
    const db::Dialect& dialect = connection_->db().dialect();
    // The partial search takes the lowest id among codes starting with the text. The exact search
    // has no ORDER BY and takes the first row stepped.
    std::string sql = std::string("SELECT ") + kColumns + " FROM stock WHERE " +
                      (partial ? dialect.StartsWith("stock_code", 1) + " ORDER BY id LIMIT 1"
                               : dialect.SameName("stock_code", 1));
    Result<db::Statement> prepared = connection_->db().Prepare(sql);
    if (!prepared) return Fail(kWriteFailed, prepared.error());
    single_ = std::move(prepared.value());
    single_.Bind(1, *code);
    Result<bool> row = single_.Step();
    if (!row || !row.value()) {
        single_.Reset();
        if (!row) return Fail(kWriteFailed, row.error());
        // Not found leaves no current record.
        return false;
    }
    TakeFoundRow();
    return true;
}

// found[i] answers codes[i]. A code with no product gets a null row, so its entry stays nullopt.
// Only local statements are used, so row_, found_ and single_ are untouched.
Result<std::vector<std::optional<StockRecord::Named>>> StockRecord::FindCodes(
    const std::vector<std::string>& codes) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    db::Database& db = connection_->db();
    std::vector<std::optional<Named>> found(codes.size());
    Status asked =
        db::QueryEach(db,
                      "SELECT stock_code, description, last_purchase_price FROM stock WHERE " +
                          db.dialect().SameName("stock_code", 1),
                      codes, [&](std::size_t i, const db::Statement* row) {
                          if (!row) return;
                          found[i] = Named{std::string(row->ColumnText(0)),
                                           std::string(row->ColumnText(1)), row->ColumnDouble(2)};
                      });
    if (!asked) return Fail(kWriteFailed, asked.error());
    return found;
}

// Values written before Edit are dropped, so Set must follow Edit.
Status StockRecord::Edit() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    if (row_ == Row::None) return Fail(kNoCurrentRecord, "There is no current product to edit");
    written_.fill(std::nullopt);
    mode_ = Mode::Editing;
    return {};
}

// Drops the current record and any written values, so fields must be Set after AddNew.
Status StockRecord::AddNew() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    ForgetRow();
    enumeration_.Reset();
    mode_ = Mode::Adding;
    return {};
}

// Only written fields enter the SQL, with placeholders numbered in field order and the id last
// when editing. For example, Edit, then writing description and sales_price, gives "UPDATE stock
// SET description = ?1, sales_price = ?2 WHERE id = ?3". Fields not written are not named in an
// INSERT.
Status StockRecord::Update() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    if (mode_ == Mode::Browse) return Fail(kNoCurrentRecord, "Call Edit or AddNew before Update");
    std::string sql;
    std::vector<std::size_t> fields;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (written_[i]) fields.push_back(i);
    }
    if (mode_ == Mode::Adding) {
        std::optional<std::string> code = WrittenText(kStockCode);
        if (!code || code->empty()) return Fail(kMissingField, "A new product needs a STOCK_CODE");
        std::string names, places;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            names += (i ? ", " : "") + std::string(kColumnNames[fields[i]]);
            places += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql = "INSERT INTO stock(" + names + ") VALUES (" + places + ")";
    } else {
        // An Edit with nothing written returns to browsing without touching the database.
        if (fields.empty()) {
            mode_ = Mode::Browse;
            return {};
        }
        std::string assignments;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            assignments += (i ? ", " : "") + std::string(kColumnNames[fields[i]]) + " = ?" +
                           std::to_string(i + 1);
        }
        sql =
            "UPDATE stock SET " + assignments + " WHERE id = ?" + std::to_string(fields.size() + 1);
    }
    // Nothing may read from a statement over the table while it changes.
    enumeration_.Reset();
    // From here a failure before Run leaves no current record.
    row_ = Row::None;
    Result<db::Statement> statement = connection_->db().Prepare(sql);
    if (!statement) return Fail(kWriteFailed, statement.error());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        BindValue(statement.value(), static_cast<int>(i + 1), *written_[fields[i]],
                  kStockFields[fields[i]].type);
    }
    if (mode_ == Mode::Editing) statement->Bind(static_cast<int>(fields.size() + 1), current_id_);
    Status done = statement->Run();
    if (!done) {
        // Only to show the record as it still is: the write's own failure is what the caller hears.
        (void)LoadById(current_id_);
        return Fail(kWriteFailed, done.error());
    }
    // An edited row keeps its id, and an added row takes the database's last insert id.
    std::int64_t id = current_id_;
    if (mode_ == Mode::Adding) {
        Result<std::int64_t> added = connection_->db().LastInsertId();
        if (!added) return Fail(kWriteFailed, added.error());
        id = added.value();
    }
    written_.fill(std::nullopt);
    mode_ = Mode::Browse;
    // Reloads through single_, so the current record shows the stored row as Found, and a load
    // failure is what Update returns.
    return LoadById(id);
}

}  // namespace ovrin::sdo
