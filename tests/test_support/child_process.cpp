/*
 * Forks test children and reaps them. StartChild runs a body and exits with its result.
 * StartHoldingChild reports over a pipe whether its claim succeeded, then stays alive. KillChild
 * and WaitChild end those children and collect them.
 */
#include "child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ovrin::testing {

pid_t StartChild(const std::function<int()>& body) {
    pid_t child = fork();
    // _exit skips the atexit handlers and stdio buffers the child inherited from the parent.
    if (child == 0) _exit(body());
    return child;
}

pid_t StartHoldingChild(const std::function<bool()>& claim, bool& held) {
    int ready[2];
    // When the pipe cannot be made, no child starts and held is left unchanged.
    if (pipe(ready) != 0) return -1;
    pid_t child = StartChild([&] {
        char byte = claim() ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        for (;;)
            pause();
        return 0;
    });
    // Closing this write end lets read return 0, not block, if the child dies before writing.
    close(ready[1]);
    char byte = 0;
    held = read(ready[0], &byte, 1) == 1 && byte == 1;
    close(ready[0]);
    return child;
}

void KillChild(pid_t child) {
    kill(child, SIGKILL);
    WaitChild(child);
}

int RunUnprivileged(const std::function<int()>& body) {
    constexpr uid_t kNobody = 65534;
    return WaitChild(StartChild([&] {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            return 255;
        }
        return body();
    }));
}

int WaitChild(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ovrin::testing
