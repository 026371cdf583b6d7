// SPDX-License-Identifier: MIT
#include "RunProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <sstream>

// Starts a child with posix_spawn, its output going into pipes, and serves those pipes from one
// poll loop until both outputs have ended. Only then is the child waited for, so its exit status
// is collected after everything it wrote. Each descriptor is closed as soon as it is done with,
// since a pipe shows its end only when no write end is left open.
extern char** environ;

namespace kemo::test {

// Splits at newlines and drops them; a last line without one still counts, and empty text gives no
// lines.
std::vector<std::string> ProcessRun::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

ProcessRun RunProcess(const std::vector<std::string>& argv,
                      const std::optional<std::string>& input) {
    ProcessRun run;
    std::array<int, 2> outPipe{};
    std::array<int, 2> errPipe{};
    std::array<int, 2> inPipe{-1, -1};
    if (pipe(outPipe.data()) != 0 || pipe(errPipe.data()) != 0 ||
        (input && pipe(inPipe.data()) != 0)) {
        ADD_FAILURE() << "cannot make pipes";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, inPipe[0]);
        // Left open in the child, this write end would keep its own standard input from ever
        // ending.
        posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    }
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // posix_spawn wants char* but doesn't change the strings; argv outlives the call, so
        // pointing into it is enough.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // args[0] is taken as a path as it stands; PATH is not searched.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copies of the write ends, or its reads below would never see the
    // end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (input) {
        close(inPipe[0]);
    }
    if (spawned != 0) {
        if (input) {
            close(inPipe[1]);
        }
        close(outPipe[0]);
        close(errPipe[0]);
        ADD_FAILURE() << "cannot start " << argv.front();
        return run;
    }
    // The input is fed while the output is read, so that neither side waits on a full pipe. A
    // program that stops reading early ends the feeding with EPIPE, not with SIGPIPE.
    const sighandler_t oldPipeHandler = signal(SIGPIPE, SIG_IGN);
    std::size_t fed = 0;
    // poll skips entries whose fd is negative, so -1 marks a stream that is absent or finished.
    std::array<pollfd, 3> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {-1, POLLOUT, 0}}};
    // With nothing to write, closing at once gives the child an immediate end of input.
    if (input && input->empty()) {
        close(inPipe[1]);
    } else if (input) {
        fds[2].fd = inPipe[1];
    }
    std::array<std::string*, 2> sinks{&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        // A wait interrupted by a signal is begun again.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        // Any event counts, not just POLLOUT: when the reader has gone, the write fails and the
        // branch below closes the pipe.
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(fds[2].fd, input->data() + fed, input->size() - fed);
            fed += n > 0 ? static_cast<std::size_t>(n) : 0;
            if (n < 0 || fed == input->size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
        // A hang-up also leads to a read, so output still in the pipe is taken before read returns
        // 0 and the stream is closed.
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Both outputs can end before all input is taken; closing here lets a child still reading see
    // the end, so that waitpid can return.
    if (fds[2].fd >= 0) {
        close(fds[2].fd);
    }
    signal(SIGPIPE, oldPipeHandler);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit code 3 gives 3; death by signal 9 gives 128 + 9 = 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace kemo::test
