/*
 * A fake UserPrompts that keeps each message and confirmation as "title|text" and each busy notice
 * in order, for tests to inspect afterward.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/user_prompts.h"

namespace ovrin::testing {

// Records what the library asks of the windows, and answers nothing.
class RecordingPrompts : public UserPrompts {
  public:
    void Message(const std::string& text, const std::string& title, MessageIcon) override {
        messages.push_back(title + "|" + text);
    }
    bool Confirm(const std::string& text, const std::string& title) override {
        messages.push_back(title + "|" + text);
        // Every confirmation gets this same answer, which a test may change.
        return confirm_answer;
    }
    void ShowBusyNotice(const std::string& text) override { notices.push_back(text); }
    void HideBusyNotice() override { notices.push_back("(hidden)"); }
    // Nothing waits here. The call is counted and on_pause runs, so a test can change state at the
    // moment the library waits.
    void Pause(std::chrono::milliseconds) override {
        ++pauses;
        if (on_pause) on_pause();
    }

    std::vector<std::string> messages;
    std::vector<std::string> notices;
    int pauses = 0;
    bool confirm_answer = true;
    std::function<void()> on_pause;
};

}  // namespace ovrin::testing
