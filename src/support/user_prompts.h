#pragma once

#include <chrono>
#include <string>

namespace ovrin {

enum class MessageIcon { None, Information, Exclamation, Critical, Question };

// What the library asks of the windows: message boxes, the busy notice and a pause that keeps
// the window alive. The running program shows real dialogs; tests answer and record them.
class UserPrompts {
  public:
    virtual ~UserPrompts() = default;
    virtual void Message(const std::string& text, const std::string& title, MessageIcon icon) = 0;
    // An OK / Cancel question; true for OK.
    virtual bool Confirm(const std::string& text, const std::string& title) = 0;
    virtual void ShowBusyNotice(const std::string& text) = 0;
    virtual void HideBusyNotice() = 0;
    virtual void Pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace ovrin
