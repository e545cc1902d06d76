#include "object_fields.h"

namespace ovrin {

std::string FieldText(sdo::SdoObject& object, sdo::FieldName field) {
    Result<sdo::Value> value = object.Get(field);
    return value ? std::move(value).value().ToText() : std::string();
}

std::optional<double> FieldNumber(sdo::SdoObject& object, sdo::FieldName field) {
    Result<sdo::Value> value = object.Get(field);
    if (!value || value->IsEmpty()) return std::nullopt;
    return value->ToNumber();
}

}  // namespace ovrin
