// SPDX-License-Identifier: MIT
#include "RigRun.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

extern char** environ;

namespace kemo::usbrig::test {

std::vector<std::string> ProcessRun::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

ProcessRun RunProcess(const std::vector<std::string>& argv) {
    ProcessRun run;
    std::array<int, 2> outPipe{};
    std::array<int, 2> errPipe{};
    if (pipe(outPipe.data()) != 0 || pipe(errPipe.data()) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        ADD_FAILURE() << "cannot start " << argv.front();
        return run;
    }
    std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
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
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

UsbRigTest::UsbRigTest() {
    std::string pattern = (fs::temp_directory_path() / "kemo-usbrig-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
    m_root = made != nullptr ? fs::path(made) : fs::temp_directory_path();
    m_recorder = m_root / "recorder";
    m_pc = m_root / "pc";
    fs::create_directories(m_recorder / "C");
    fs::create_directories(m_pc);
    WriteBytes(m_recorder / "recorder.ini",
               "[Timing]\nPendingBusyMs=5\nReceiveBufferBytes=1048576\nDrainBytesPerMs=1048576\n");
}

UsbRigTest::~UsbRigTest() {
    std::error_code error;
    fs::remove_all(m_root, error);
}

ProcessRun UsbRigTest::Kemoctl(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& rigOptions) {
    std::vector<std::string> argv{KEMO_USB_RIG_BINARY};
    argv.insert(argv.end(), rigOptions.begin(), rigOptions.end());
    argv.insert(argv.end(), {m_recorder.string(), "--", KEMOCTL_BINARY, "--codepage", "1252"});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv);
}

}  // namespace kemo::usbrig::test
