#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "connection.h"
#include "field_names.h"
#include "platform/base/result.h"
#include "value.h"

namespace ovrin::sdo {

// An object made by a workspace's CreateObject. Fields are read and written by name; a name the
// object does not know is an error the caller sees.
class SdoObject {
  public:
    explicit SdoObject(std::shared_ptr<Connection> connection)
        : connection_(std::move(connection)) {}
    virtual ~SdoObject() = default;
    SdoObject(const SdoObject&) = delete;
    SdoObject& operator=(const SdoObject&) = delete;

    virtual Result<Value> Get(FieldName field) = 0;
    virtual Status Set(FieldName field, const Value& value) = 0;

  protected:
    // The error to return when the workspace that made this object is no longer connected.
    std::optional<Error> NotUsable() {
        if (connection_->open()) return std::nullopt;
        return Fail(kNotConnected, "The workspace is not connected");
    }
    // A failure of this object, with its code.
    Error Fail(long code, std::string text) { return connection_->Failure(code, std::move(text)); }
    // Passes a failed result on with code.
    template <class T>
    Result<T> Report(Result<T> result, long code) {
        if (!result.ok()) return Fail(code, result.error());
        return result;
    }

    std::shared_ptr<Connection> connection_;
};

}  // namespace ovrin::sdo
