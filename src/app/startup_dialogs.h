#pragma once

#include "support/library_startup.h"

namespace ovrin {

// The start-up questions answered by the data path and login dialogs.
class QtStartupDialogs : public StartupDialogs {
  public:
    bool ChooseDataPath(Library& library) override;
    bool Login(Library& library) override;
    void ShowOptions(Library& library) override;
    bool AgreeToLicence(Library& library) override;
};

}  // namespace ovrin
