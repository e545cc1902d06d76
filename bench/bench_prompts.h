#pragma once

#include <cstdio>
#include <string>

#include "support/user_prompts.h"

namespace ovrin::bench {

// Benchmarks answer no dialogs: a message goes to standard error, the rest does nothing.
class QuietPrompts : public UserPrompts {
  public:
    void Message(const std::string& text, const std::string&, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    bool Confirm(const std::string&, const std::string&) override { return false; }
    void ShowBusyNotice(const std::string&) override {}
    void HideBusyNotice() override {}
    void Pause(std::chrono::milliseconds) override {}
};

}  // namespace ovrin::bench
