#pragma once

#include <sys/types.h>

#include <functional>

namespace ovrin::testing {

// Runs body in a forked child that exits with body's result (0 = success). The child must open
// its own files and connections: nothing the parent opened is shared safely after a fork.
pid_t StartChild(const std::function<int()>& body);
// Starts a child that runs claim and then, whatever it returned, stays alive until killed, as a
// process that crashes while holding something would. held tells whether claim succeeded.
pid_t StartHoldingChild(const std::function<bool()>& claim, bool& held);
// Kills the child without warning (SIGKILL) and reaps it.
void KillChild(pid_t child);

// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitChild(pid_t child);

}  // namespace ovrin::testing
