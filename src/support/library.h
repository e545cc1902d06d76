#pragma once

#include <memory>

#include "platform/base/app_paths.h"
#include "platform/base/file_lock.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/installation.h"
#include "platform/sdo/workspace.h"
#include "program_values.h"
#include "sage_session.h"
#include "user_prompts.h"

namespace ovrin {

// The store section and keys the library keeps for the program as a whole.
inline constexpr const char* kProgramSection = "Settings";
inline constexpr const char* kDataPathKey = "DataPath";
inline constexpr const char* kUserNameKey = "UserName";

// Everything the support library keeps for the whole run, owned by Main and handed to the
// windows by reference: the program-wide values, the settings store, the data-objects engine,
// the accounts installation and the windows' answers to the library's questions.
struct Library {
    Library(registry::SettingsStore settings_store, sdo::Installation accounts, UserPrompts& ui)
        : store(std::move(settings_store)), installation(std::move(accounts)), prompts(ui) {}

    SessionServices Session() { return SessionServices{engine, prompts}; }
    bool Connect() {
        SessionServices services = Session();
        return SdoConnect(values, services);
    }
    void Disconnect() { SdoDisconnect(values); }

    ProgramValues values;
    registry::SettingsStore store;
    sdo::SdoEngine engine;
    sdo::Installation installation;
    UserPrompts& prompts;
    FileLock single_instance;
};

}  // namespace ovrin
