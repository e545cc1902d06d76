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

// Runs body in a child that cannot write where its user does not own the files: when the tests
// run as root, the child drops to the unprivileged user "nobody" first. Returns body's result,
// or -1 when the child could not drop its privileges or did not exit normally.
int RunUnprivileged(const std::function<int()>& body);

// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitChild(pid_t child);

}  // namespace ovrin::testing
