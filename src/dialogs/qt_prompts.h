#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "support/user_prompts.h"

namespace ovrin {

class frmPleaseWait;

namespace ui {
class Prompts;
}

// The library's questions put to the user through the windows' prompts, and the busy notice; a
// pause keeps the windows painting.
class QtPrompts : public UserPrompts {
  public:
    explicit QtPrompts(ui::Prompts& screen);
    ~QtPrompts() override;
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const std::string& text, const std::string& title, MessageIcon icon) override;
    bool Confirm(const std::string& text, const std::string& title) override;
    void ShowBusyNotice(const std::string& text) override;
    void HideBusyNotice() override;
    void Pause(std::chrono::milliseconds duration) override;

  private:
    ui::Prompts& screen_;
    QPointer<QWidget> parent_;
    std::unique_ptr<frmPleaseWait> notice_;
};

}  // namespace ovrin
