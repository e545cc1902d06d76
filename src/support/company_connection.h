#pragma once

#include "program_values.h"
#include "sage_session.h"

namespace ovrin {

// How an operation reaches the company: the session's values (where, as whom, and what the
// connection sets while open: the workspace and the company's figures) and what signing in needs.
// A batch also keeps its record of the last number among the values' settings.
struct CompanyAccess {
    ProgramValues& values;
    SessionServices services;
};

// What the window says when nobody is signed in (User Name cancelled).
inline constexpr const char* kSignInFirstText = "Sign in: Menu, User Name";

// The session opened for the length of one operation: signed in when made, signed out when it
// goes out of scope, whatever path leaves. The engine keeps the company itself open between
// operations (see sdo::Workspace), so that other programs sharing the file see it in use.
class CompanyConnection {
  public:
    explicit CompanyConnection(CompanyAccess access)
        : access_(access),
          opened_(SdoConnect(access_.values.Session, access_.values.Company, access_.services)) {
        open_ = opened_.ok();
    }
    ~CompanyConnection() { Close(); }
    CompanyConnection(const CompanyConnection&) = delete;
    CompanyConnection& operator=(const CompanyConnection&) = delete;

    explicit operator bool() const { return open_; }
    // Valid only while open.
    sdo::Workspace& workspace() const { return *access_.values.Session.SdoWorkspace; }
    // The engine's own account of why it did not open, with its code.
    const Error& Failure() const {
        static const Error kOpened{"The company was open", sdo::kNoError};
        return opened_ ? kOpened : opened_.failure();
    }
    // Why a connection did not open, in the user's words: kSignInFirstText when nobody is
    // signed in, else the engine's own account (a server that does not answer names its host and
    // port).
    std::string WhyNotOpen() const {
        if (access_.values.Session.SageUserName.empty()) return kSignInFirstText;
        const std::string& text = Failure().text;
        return text.empty() ? "The company could not be opened" : text;
    }

    // Why a connection did not open, for a tool's message: "Login Failed: " and the engine's
    // account when the company refused the sign-in or could not be opened, the account alone when
    // its server did not answer, which says nothing of the user.
    std::string WhySignInFailed(const std::string& data_path) const {
        const Error& error = Failure();
        if (error.code == sdo::kCompanyUnreachable && !error.text.empty()) return error.text;
        return std::string(kLoginFailedTitle) + ": " +
               (error.text.empty() ? "could not sign in to " + data_path : error.text);
    }

    // Closes it before the end of the scope, for work that must follow the disconnection.
    void Close() {
        if (open_) SdoDisconnect(access_.values.Session);
        open_ = false;
    }

  private:
    CompanyAccess access_;
    Status opened_;
    bool open_ = false;
};

}  // namespace ovrin
