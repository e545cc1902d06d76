#pragma once

#include "library.h"

namespace ovrin {

// The company opened for the length of one operation: connected when made, disconnected when it
// goes out of scope, whatever path leaves. No connection stays open between user actions.
class CompanyConnection {
  public:
    explicit CompanyConnection(Library& library) : library_(library), open_(library.Connect()) {}
    ~CompanyConnection() { Close(); }
    CompanyConnection(const CompanyConnection&) = delete;
    CompanyConnection& operator=(const CompanyConnection&) = delete;

    explicit operator bool() const { return open_; }
    // Valid only while open.
    sdo::Workspace& workspace() const { return *library_.values.Session.SdoWorkspace; }
    Library& library() const { return library_; }

    // Closes it before the end of the scope, for work that must follow the disconnection.
    void Close() {
        if (open_) library_.Disconnect();
        open_ = false;
    }

  private:
    Library& library_;
    bool open_;
};

}  // namespace ovrin
