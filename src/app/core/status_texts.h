#pragma once

#include <string>

#include "support/program_values.h"

namespace ovrin {

// "There is 1 Product", "There are 0 Products", "There are 250 Products".
std::string ProductCountMessage(long count);

// The main window caption: program title, version and the company's display name.
std::string MainCaption(const std::string& company_name);

// What the status bar shows about the connection.
struct ConnectionStatus {
    std::string message;     // panel 2 (when asked) and panel 3's tool tip
    std::string panel3;      // panel 3's text
    std::string panel2_tip;  // panel 2's tool tip
};
ConnectionStatus DescribeConnection(const SageSession& session);

}  // namespace ovrin
