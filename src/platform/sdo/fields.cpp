/*
 * Looks up fields by name in a fixed table and converts values to each field's type. FieldSet
 * keeps one optional value per table entry, in the table's order. Get, Set and Written each find
 * the name's index with FindField first. An unknown name is a returned error for Get and Set, but
 * Written throws logic_error.
 */
#include "fields.h"

#include "ascii_case.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace ovrin::sdo {

namespace {
Error BadValue(const FieldInfo& field, const Value& value, const char* wanted) {
    return Error{"The value '" + value.ToText() + "' is not " + wanted + " for the field " +
                 std::string(field.name.text())};
}
}  // namespace

std::optional<std::size_t> FindField(std::span<const FieldInfo> fields, FieldName name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // This is a linear search, and the first match wins. If a table holds one name twice in
        // different case, the later entry is never found.
        if (SameIgnoringCase(fields[i].name.text(), name.text())) return i;
    }
    return std::nullopt;
}

Error UnknownFieldError(FieldName name) {
    return Error{"There is no field called " + std::string(name.text())};
}

Result<Value> CoerceToField(const FieldInfo& field, const Value& value) {
    switch (field.type) {
        case FieldType::Text:
            return Value(value.ToText());
        case FieldType::Number: {
            std::optional<double> number = value.ToNumber();
            // NaN and infinities are refused, so a stored Number is always finite.
            if (!number || !std::isfinite(*number)) return BadValue(field, value, "a number");
            return Value(*number);
        }
        case FieldType::Integer:
        case FieldType::Byte: {
            std::optional<double> number = value.ToNumber();
            // Magnitudes above 9e15 are refused before rounding. This stays below 2^53, where
            // doubles still hold every whole number exactly, and keeps llround in range. Halves
            // round away from zero: 2.5 gives 3, and -2.5 gives -3.
            if (!number || !std::isfinite(*number) || std::fabs(*number) > 9e15) {
                return BadValue(field, value, "a whole number");
            }
            auto whole = static_cast<std::int64_t>(std::llround(*number));
            // The range is checked after rounding: 255.4 is kept as 255, while 255.5 becomes 256
            // and is refused.
            if (field.type == FieldType::Byte && (whole < 0 || whole > 255)) {
                return BadValue(field, value, "a number from 0 to 255");
            }
            return Value(whole);
        }
        case FieldType::Date: {
            std::optional<Date> date = value.ToDate();
            if (!date) return BadValue(field, value, "a date");
            return Value(*date);
        }
    }
    // Only a FieldType outside the listed enumerators reaches this line.
    return BadValue(field, value, "valid");
}

Result<Value> FieldSet::Get(FieldName name) const {
    std::optional<std::size_t> index = FindField(fields_, name);
    if (!index) return UnknownFieldError(name);
    // A field that was never written reads as a default Value, not as an error.
    return values_[*index].value_or(Value());
}

Status FieldSet::Set(FieldName name, const Value& value) {
    std::optional<std::size_t> index = FindField(fields_, name);
    if (!index) return UnknownFieldError(name);
    Result<Value> coerced = CoerceToField(fields_[*index], value);
    // A failed coercion returns before the assignment, so the earlier value stays.
    if (!coerced) return Error{coerced.error()};
    values_[*index] = std::move(coerced.value());
    return {};
}

const std::optional<Value>& FieldSet::Written(FieldName name) const {
    std::optional<std::size_t> index = FindField(fields_, name);
    // This throws instead of returning an error, because the caller named a field the table does
    // not have.
    if (!index) throw std::logic_error("Written() asked for a field outside the table");
    return values_[*index];
}

}  // namespace ovrin::sdo
