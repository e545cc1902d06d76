/*
 * Reads a line from standard input with echo turned off when input is a terminal and restores the
 * saved settings afterwards, and zeroes a secret's bytes before clearing it.
 */
#include "terminal_input.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace ovrin::tools {

std::string ReadHiddenLine(const char* prompt) {
    bool typed = ::isatty(STDIN_FILENO);
    termios saved{};
    if (typed && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::cerr << prompt << std::flush;
    }
    std::string line;
    std::getline(std::cin, line);
    // Drops the carriage return that a CR LF line end leaves behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (typed) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    return line;
}

void Forget(std::string& secret) {
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace ovrin::tools
