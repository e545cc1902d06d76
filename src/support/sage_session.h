#pragma once

#include <chrono>
#include <string>

#include "platform/sdo/workspace.h"
#include "program_values.h"
#include "user_prompts.h"

namespace ovrin {

// The workspace name every connection of this program uses.
inline constexpr const char* kWorkspaceName = "MainSpace";
inline constexpr const char* kLoginFailedTitle = "Login Failed";
inline constexpr const char* kUserInUseText =
    "The Sage User Name that you use for this\nadd-on must not be in use anywhere else";

// What a connection needs besides the program-wide values.
struct SessionServices {
    sdo::SdoEngine& engine;
    UserPrompts& prompts;
    // How long to keep trying while the user name is signed in elsewhere.
    std::chrono::milliseconds in_use_wait = std::chrono::seconds(5);
    std::chrono::milliseconds retry_every = std::chrono::milliseconds(250);
};

// Opens the company at the session's SageDataPath as its SageUserName. Done: SdoWorkspace is
// usable, SageConnected is true, ConnectionText and SageVersionText are set, and company holds the
// company's figures; the caller calls SdoDisconnect when done. An error (with the engine's code,
// kUserInUse, ...): nothing is open and ConnectionText is "".
Status SdoConnect(SageSession& session, CompanyFigures& company, SessionServices& services);
void SdoDisconnect(SageSession& session);

// The company name shown in the window caption; "" when the folder holds no readable company.
std::string CompanyDisplayName(const std::string& data_path);

}  // namespace ovrin
