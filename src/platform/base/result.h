#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace ovrin {

// The reason an operation failed, in words a user or a log can read.
struct Error {
    std::string text;
    // What kind of failure it is, for a caller that acts on the kind (the engine's error codes);
    // 0 when the layer that failed names no kinds.
    long code = 0;
};

// A value, or the reason there is none. Operations that can fail return one; callers check it.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    // Asking a failed result for its value, or a good one for its error, is a mistake of the
    // caller: debug builds stop there; release builds throw std::bad_variant_access.
    T& value() & {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(state_);
    }
    const T& value() const& {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(state_);
    }
    // By value, so that a range-for over a temporary result holds what it walks.
    T value() && {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(std::move(state_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T value_or(T fallback) const& { return ok() ? std::get<T>(state_) : std::move(fallback); }

    const std::string& error() const { return failure().text; }
    long error_code() const { return failure().code; }
    // The whole reason, to pass on as it is.
    const Error& failure() const {
        assert(!ok() && "error() of a good Result");
        return std::get<Error>(state_);
    }

  private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : failed_(true), error_(std::move(error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_.text; }
    long error_code() const { return error_.code; }
    const Error& failure() const { return error_; }

  private:
    bool failed_ = false;
    Error error_;
};

using Status = Result<void>;

}  // namespace ovrin
