#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace ovrin::testing {

pid_t StartChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    return child;
}

int WaitChild(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ovrin::testing
