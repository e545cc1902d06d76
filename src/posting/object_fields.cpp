/*
 * Small readers over company data objects: FieldText and FieldNumber turn a failed Get into empty
 * text or none. TransactionsKeyed makes a transactions object with one key field set, ready for
 * Find, and ReferencePostedUnder uses it to look a posting key up.
 */
#include "object_fields.h"

namespace ovrin {

std::string FieldText(sdo::SdoObject& object, sdo::FieldName field) {
    Result<sdo::Value> value = object.Get(field);
    return value ? std::move(value).value().ToText() : std::string();
}

std::optional<double> FieldNumber(sdo::SdoObject& object, sdo::FieldName field) {
    Result<sdo::Value> value = object.Get(field);
    // An empty value gives none rather than 0, so an unknown price is never read as zero.
    if (!value || value->IsEmpty()) return std::nullopt;
    return value->ToNumber();
}

Result<std::unique_ptr<sdo::StockTran>> TransactionsKeyed(sdo::Workspace& workspace,
                                                          sdo::FieldName field,
                                                          const sdo::Value& key) {
    Result<std::unique_ptr<sdo::StockTran>> transactions =
        workspace.CreateObjectAs<sdo::StockTran>("StockTran");
    if (!transactions) return transactions;
    // A failed Set returns its failure instead of an object keyed on nothing.
    if (Status keyed = (*transactions)->Set(field, key); !keyed) return keyed.failure();
    return transactions;
}

Result<std::optional<std::string>> ReferencePostedUnder(sdo::Workspace& workspace,
                                                        const std::string& posting_key) {
    auto transactions = TransactionsKeyed(workspace, sdo::field::kPostingKey, posting_key);
    if (!transactions) return Error{transactions.error()};
    Result<bool> found = (*transactions)->Find();
    if (!found) return Error{found.error()};
    // Only a Find that answered false gives "none"; each failure above returns an error.
    if (!found.value()) return std::optional<std::string>{};
    Result<sdo::Value> reference = (*transactions)->Get(sdo::field::kReference);
    if (!reference) return Error{reference.error()};
    return std::optional<std::string>{reference->ToText()};
}

}  // namespace ovrin
