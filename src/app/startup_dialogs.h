#pragma once

#include "support/library_startup.h"

namespace ovrin {

namespace ui {
class Prompts;
}

// The start-up questions answered by the data path and login dialogs.
class QtStartupDialogs : public StartupDialogs {
  public:
    explicit QtStartupDialogs(ui::Prompts& prompts) : prompts_(prompts) {}
    bool ChooseDataPath(Library& library) override;
    bool Login(Library& library) override;
    void ShowOptions(Library& library) override;
    bool AgreeToLicence(Library& library) override;
    bool BringRunningCopyForward() override;

  private:
    ui::Prompts& prompts_;
};

}  // namespace ovrin
