// SPDX-License-Identifier: MIT
#include "MountHarness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TestFolders.h"

// Runs kemo-mount as a child process, alone or under the rig, and follows it through the kernel's
// mount table. Mount and MountThroughRig each build a command line and pass it to StartMount,
// which waits until the mount point shows up or the child ends. m_mountPid links the steps: above
// zero there is a child still to be waited for, -1 means none, and Unmount and TearDown go by
// that. SetUp must come before a start, because the child takes XDG_CACHE_HOME from this process's
// environ.
extern char** environ;

namespace kemo::mount::test {
namespace {

// Reads the table afresh on each call, so a caller can poll it. The second field is the mount
// point; the table writes a space in it as \040, so a path with spaces would not match.
bool IsMounted(const fs::path& mountPoint) {
    std::ifstream table("/proc/self/mounts");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string source;
        std::string where;
        if (fields >> source >> where && where == mountPoint.string()) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string WhyNoFuse() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "/dev/fuse cannot be opened here";
    }
    // OnPath gives back the bare name when no folder on PATH has the program.
    if (OnPath("fusermount3") == "fusermount3") {
        return "fusermount3 is not installed";
    }
    return {};
}

std::string OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return program;
}

ProcessRun RunTool(std::vector<std::string> argv) {
    argv.front() = OnPath(argv.front());
    return kemo::test::RunProcess(argv);
}

MountTest::MountTest() {
    m_root = kemo::test::MakeTemporaryFolder("kemo-mount");
    m_recorder = m_root / "recorder";
    m_pc = m_root / "pc";
    m_mnt = m_root / "mnt";
    m_cache = m_root / "cache";
    kemo::test::MakeQuickRecorder(m_recorder);
    for (const fs::path& folder : {m_pc, m_mnt, m_cache}) {
        fs::create_directories(folder);
    }
}

// Runs after TearDown, which has unmounted. With the mount still in place, remove_all would walk
// into it and delete on the recorder through FUSE.
MountTest::~MountTest() {
    std::error_code error;
    fs::remove_all(m_root, error);
}

void MountTest::SetUp() {
    if (const std::string why = WhyNoFuse(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ::setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
}

void MountTest::TearDown() {
    if (m_mountPid > 0) {
        Unmount();
    }
}

void MountTest::AppendRecorderIni(const std::string& lines) {
    std::ofstream(m_recorder / "recorder.ini", std::ios::app) << lines;
}

bool MountTest::Mount(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {KEMO_MOUNT_BINARY,   "-f",         "--emulated",
                                     m_recorder.string(), "--codepage", "1252"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(m_mnt.string());
    const int status = StartMount(std::move(argv));
    if (status != 0) {
        ADD_FAILURE() << "kemo-mount ended with " << status << ": " << MountLog();
    }
    return status == 0;
}

// Unlike Mount, adds no failure when the program ends early with a status, so that a caller can
// turn 77 into a skip.
int MountTest::MountThroughRig(const std::vector<std::string>& rigOptions) {
    std::vector<std::string> argv = {KEMO_USB_RIG_BINARY};
    argv.insert(argv.end(), rigOptions.begin(), rigOptions.end());
    argv.insert(argv.end(), {m_recorder.string(), "--", KEMO_MOUNT_BINARY, "-f", "--codepage",
                             "1252", m_mnt.string()});
    return StartMount(std::move(argv));
}

int MountTest::StartMount(std::vector<std::string> argv) {
    std::vector<char*> pointers;
    for (std::string& word : argv) {
        // These point into argv's own strings, so argv must stay untouched until the spawn.
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (m_root / "mount.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after the open, as the actions run in order: standard error then shares the log's file
    // offset and the two streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned =
        posix_spawn(&m_mountPid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_mountPid = -1;
        ADD_FAILURE() << "cannot start " << argv.front();
        return -1;
    }
    // Waits for the mount to appear, or for the program to give up; a bound only against a
    // hang, far beyond what mounting takes.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!IsMounted(m_mnt)) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. Once it returns the pid the child is reaped, and
        // the number may go to another process, so it is forgotten.
        if (::waitpid(m_mountPid, &status, WNOHANG) == m_mountPid) {
            m_mountPid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the mount did not appear: " << MountLog();
            // m_mountPid is kept here, so that TearDown still ends the child.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

int MountTest::Unmount() {
    if (m_mountPid <= 0) {
        return -1;
    }
    // Another program looking through the temporary folder may be inside the mount for a
    // moment; then the mount is detached now and ends once it has left.
    ProcessRun run = RunTool({"fusermount3", "-u", m_mnt.string()});
    if (run.status != 0) {
        run = RunTool({"fusermount3", "-u", "-z", m_mnt.string()});
    }
    EXPECT_EQ(run.status, 0) << run.err;
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(m_mountPid, &status, WNOHANG) != m_mountPid) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "kemo-mount did not end after the unmount";
            ::kill(m_mountPid, SIGKILL);
            ::waitpid(m_mountPid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_mountPid = -1;
    // An exit gives its own code, a signal 128 plus its number: a child killed above gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string MountTest::MountLog() const {
    return ReadBytes(m_root / "mount.log");
}

}  // namespace kemo::mount::test
