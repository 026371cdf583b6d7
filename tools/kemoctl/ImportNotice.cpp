// SPDX-License-Identifier: MIT
#include "ImportNotice.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

// Shows a desktop notification by running notify-send and, when its action is chosen, opens the
// folder with xdg-open. Both programs go through one helper that spawns a child with its stdout on
// a pipe, reads the pipe to its end and then waits for the child. The caller therefore blocks
// until the notification is gone, and the child's exit status is not passed on.
extern char** environ;

namespace kemo::kemoctl {
namespace {

// Runs the program found on PATH to its end; what it wrote to stdout, or nothing when it
// could not run.
std::string RunForOutput(const std::vector<std::string>& argv) {
    std::array<int, 2> out{};
    if (::pipe(out.data()) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    // posix_spawnp returns an error number, not -1; only after 0 is there a child to read from and
    // wait for.
    if (spawned == 0) {
        char buffer[256];
        // read gives 0 only once no write end is left open, which is why the parent closed its own
        // first.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    return text;
}

}  // namespace

void SendImportNotice(std::size_t count, const std::filesystem::path& folder) {
    const std::string title = std::to_string(count) +
                              (count == 1 ? " new recording imported" : " new recordings imported");
    const std::string chosen =
        RunForOutput({"notify-send", "--app-name=KEMO", "--icon=org.kemo.KEMO",
                      "--action=open=Open Folder", title, folder.string()});
    if (chosen == "open\n" || chosen == "open") {
        RunForOutput({"xdg-open", folder.string()});
    }
}

}  // namespace kemo::kemoctl
