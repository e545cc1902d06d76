#pragma once

#include <memory>

#include "company_connection.h"
#include "platform/base/app_paths.h"
#include "platform/base/file_lock.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/installation.h"
#include "platform/sdo/workspace.h"
#include "program_section.h"
#include "program_values.h"
#include "sage_session.h"
#include "user_prompts.h"

namespace ovrin {

// Everything the support library keeps for the whole run, owned by Main: the program-wide
// values, the settings store, the data-objects engine, the accounts installation and the
// windows' answers to the library's questions. Main and the main window build what each window
// and operation uses from it; nothing else is handed the whole of it.
struct Library {
    Library(registry::SettingsStore settings_store, sdo::Installation accounts, UserPrompts& ui)
        : store(std::move(settings_store)), installation(std::move(accounts)), prompts(ui) {}

    SessionServices Session() { return SessionServices{engine, prompts}; }
    CompanyAccess Company() { return CompanyAccess{values, Session()}; }
    ProgramSection Program() { return ProgramSection(store, values.Startup.ProductKey); }
    Status Connect() {
        SessionServices services = Session();
        return SdoConnect(values.Session, values.Company, services);
    }
    void Disconnect() { SdoDisconnect(values.Session); }

    ProgramValues values;
    registry::SettingsStore store;
    sdo::SdoEngine engine;
    sdo::Installation installation;
    UserPrompts& prompts;
    FileLock single_instance;
};

}  // namespace ovrin
