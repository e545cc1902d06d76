#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "support/user_prompts.h"

namespace ovrin {

class frmPleaseWait;

// The library's questions answered with real dialogs: message boxes through the modal seam and
// the busy notice; a pause keeps the windows painting.
class QtPrompts : public UserPrompts {
  public:
    QtPrompts();
    ~QtPrompts() override;
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const std::string& text, const std::string& title, MessageIcon icon) override;
    bool Confirm(const std::string& text, const std::string& title) override;
    void ShowBusyNotice(const std::string& text) override;
    void HideBusyNotice() override;
    void Pause(std::chrono::milliseconds duration) override;

  private:
    QPointer<QWidget> parent_;
    std::unique_ptr<frmPleaseWait> notice_;
};

}  // namespace ovrin
