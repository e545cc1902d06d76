#pragma once

#include <string>

namespace ovrin::tools {

// One line of standard input, the line end left off. On a terminal the prompt goes to standard
// error and what is typed is not shown.
std::string ReadHiddenLine(const char* prompt);

// Wipes a secret's bytes before the string lets them go.
void Forget(std::string& secret);

}  // namespace ovrin::tools
