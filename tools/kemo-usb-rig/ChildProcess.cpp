// SPDX-License-Identifier: MIT
#include "ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kemo::rig {

// Starts a command in a forked child and turns its wait status into a shell-style exit code. The
// argument array is built before the fork, and the child then sets its environment, restores the
// signal mask and executes the command.
pid_t StartChild(const std::vector<std::string>& command,
                 const std::map<std::string, std::string>& environment,
                 const void* originalSignalMask) {
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        // The pointers borrow from command, which must stay unchanged until exec; the cast is
        // there because execvp takes non-const pointers.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    // True in the parent and also for -1, when the fork failed.
    if (pid != 0) {
        return pid;
    }
    // In the child: only async-signal-safe work until exec, apart from setenv, which is safe
    // here because the child has no other threads.
    for (const auto& [name, value] : environment) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // A signal mask survives exec, so without this the command would start with the rig's signals
    // blocked.
    sigprocmask(SIG_SETMASK, static_cast<const sigset_t*>(originalSignalMask), nullptr);
    execvp(argv[0], argv.data());
    // Saved at once, since printing may change errno.
    const int error = errno;
    std::fprintf(stderr, "kemo-usb-rig: %s: %s\n", argv[0], std::strerror(error));
    // As in a shell, 127 means not found and 126 found but not runnable. _exit skips the exit
    // handlers and buffered output inherited from the parent.
    _exit(error == ENOENT ? 127 : 126);
}

int ExitCodeOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    if (WIFSIGNALED(waitStatus)) {
        // A child ended by SIGTERM, signal 15, gives 143.
        return 128 + WTERMSIG(waitStatus);
    }
    return 1;
}

}  // namespace kemo::rig
