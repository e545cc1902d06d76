#pragma once

#include "platform/registry/settings_store.h"
#include "platform/sdo/installation.h"
#include "support/library_startup.h"
#include "support/program_values.h"
#include "support/user_prompts.h"

namespace ovrin {

namespace ui {
class Prompts;
}

// The start-up questions answered by the data path, login, options and licence dialogs. What
// the library has to say goes through prompts, the dialogs themselves through screen.
class QtStartupDialogs : public StartupDialogs {
  public:
    QtStartupDialogs(const sdo::Installation& installation, ProgramValues& values,
                     registry::SettingsStore& store, UserPrompts& prompts, ui::Prompts& screen)
        : installation_(installation),
          values_(values),
          store_(store),
          prompts_(prompts),
          screen_(screen) {}
    bool ChooseDataPath(SageSession& session) override;
    bool Login(SageSession& session) override;
    void ShowOptions() override;
    bool AgreeToLicence() override;
    bool BringRunningCopyForward() override;

  private:
    const sdo::Installation& installation_;
    ProgramValues& values_;
    registry::SettingsStore& store_;
    UserPrompts& prompts_;
    ui::Prompts& screen_;
};

}  // namespace ovrin
