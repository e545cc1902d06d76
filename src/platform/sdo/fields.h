#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "field_names.h"
#include "platform/base/result.h"
#include "value.h"

namespace ovrin::sdo {

enum class FieldType { Text, Number, Integer, Byte, Date };

struct FieldInfo {
    FieldName name;
    FieldType type;
};

// The index of the named field in the table (names compare without regard to ASCII case).
std::optional<std::size_t> FindField(std::span<const FieldInfo> fields, FieldName name);

// The value converted to the field's type, or the reason it does not fit.
Result<Value> CoerceToField(const FieldInfo& field, const Value& value);

Error UnknownFieldError(FieldName name);

// A set of named values restricted to a fixed table of fields: a posting's header or item.
class FieldSet {
  public:
    explicit FieldSet(std::span<const FieldInfo> fields)
        : fields_(fields), values_(fields.size()) {}

    Result<Value> Get(FieldName name) const;
    Status Set(FieldName name, const Value& value);
    // The value written to the field, or nullopt when it was never written.
    const std::optional<Value>& Written(FieldName name) const;

  private:
    std::span<const FieldInfo> fields_;
    std::vector<std::optional<Value>> values_;
};

}  // namespace ovrin::sdo
