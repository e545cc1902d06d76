#pragma once

#include <memory>
#include <string_view>

#include "connection.h"
#include "platform/base/result.h"
#include "value.h"

namespace ovrin::sdo {

// An object made by a workspace's CreateObject. Fields are read and written by name; a name the
// object does not know is an error the caller sees (and LastError reports).
class SdoObject {
  public:
    explicit SdoObject(std::shared_ptr<Connection> connection)
        : connection_(std::move(connection)) {}
    virtual ~SdoObject() = default;
    SdoObject(const SdoObject&) = delete;
    SdoObject& operator=(const SdoObject&) = delete;

    virtual Result<Value> Get(std::string_view field) = 0;
    virtual Status Set(std::string_view field, const Value& value) = 0;

  protected:
    // true while the workspace that made this object is still connected.
    bool Usable() {
        if (connection_->open()) return true;
        return connection_->Fail(kNotConnected, "The workspace is not connected");
    }
    // Passes a failed result on, after recording it for LastError.
    template <class T>
    Result<T> Report(Result<T> result, long code) {
        if (!result.ok()) connection_->Fail(code, result.error());
        return result;
    }

    std::shared_ptr<Connection> connection_;
};

}  // namespace ovrin::sdo
