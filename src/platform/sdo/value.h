#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace ovrin::sdo {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    static Date Today();
    // "YYYY-MM-DD"; nullopt for anything else.
    static std::optional<Date> Parse(const std::string& text);
    std::string ToIso() const;
    bool operator==(const Date&) const = default;
};

// A field value as the data objects hand it over: empty, text, number, whole number, switch or
// date. Readers convert it to the form they need.
class Value {
  public:
    Value() = default;
    Value(std::string text) : data_(std::move(text)) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(double number) : data_(number) {}
    Value(std::int64_t number) : data_(number) {}
    Value(int number) : data_(static_cast<std::int64_t>(number)) {}
    Value(bool flag) : data_(flag) {}
    Value(Date date) : data_(date) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(data_); }
    bool IsText() const { return std::holds_alternative<std::string>(data_); }
    bool IsNumber() const {
        return std::holds_alternative<double>(data_) || std::holds_alternative<std::int64_t>(data_);
    }

    // Text form: numbers in plain decimal with up to 15 significant digits, switches as
    // "True"/"False", dates as YYYY-MM-DD, empty as "".
    std::string ToText() const&;
    // The same, taking the text out of a value that is about to go away.
    std::string ToText() &&;
    // Number form; nullopt when the value is text that is not a number, or a date.
    std::optional<double> ToNumber() const;
    std::optional<Date> ToDate() const;

    bool operator==(const Value&) const = default;

  private:
    std::variant<std::monostate, std::string, double, std::int64_t, bool, Date> data_;
};

}  // namespace ovrin::sdo
