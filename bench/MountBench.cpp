// SPDX-License-Identifier: MIT
// kemo_mount_bench: the recorder through kemo-mount against kemoctl, each run as a user runs
// it: reading a 20 MB file (cp out of the mount, against kemoctl get) and listing a folder of
// 500 entries (ls -l in the mount, against kemoctl ls), on a high-speed port. Every round
// mounts afresh, so that nothing comes from what an earlier round fetched; the mounting
// itself is not timed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Builds a throwaway recorder folder, then times external commands on it and prints the medians as
// a Markdown table. In each round the two kemoctl commands run first, and then a mount is held
// open for cp and ls -l. Each timed command is a child process, so its figure includes starting
// and ending that process. The mount's lifetime is a scope, and leaving it unmounts and waits, so
// one round is finished before the next begins.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Odd, so that the median is a measured value: with 7 rounds it is index 3 of the sorted times.
constexpr int kRounds = 7;
constexpr std::uint64_t kFileBytes = 20'000'000;
constexpr int kFolderEntries = 500;

// Runs argv to its end, its output to /dev/null; the exit status.
int Run(std::vector<std::string> argv) {
    // These point into the strings of argv, which is this function's own copy, so argv must stay
    // unchanged until the spawn.
    std::vector<char*> pointers;
    for (std::string& word : argv) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; a command's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Searches PATH, so bare names such as cp work as well as full paths. A failure comes back as
    // the return value, not in errno.
    const int spawned =
        posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and counts as -1, so callers need only test for
    // nonzero.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double TimedMs(const std::vector<std::string>& argv) {
    const auto start = Clock::now();
    // A failed command may end early, and its time would distort the median, so the whole run
    // stops.
    if (Run(argv) != 0) {
        std::fprintf(stderr, "kemo_mount_bench: %s failed\n", argv.front().c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool IsMounted(const fs::path& mountPoint) {
    std::ifstream table("/proc/self/mounts");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string source;
        std::string where;
        // The second field of a mounts line is the mount point, compared as exact text.
        if (fields >> source >> where && where == mountPoint.string()) {
            return true;
        }
    }
    return false;
}

// kemo-mount in the foreground, so that its end, which frees the recorder, can be waited for.
class Mounted {
public:
    Mounted(const fs::path& recorder, const fs::path& mountPoint) : m_mountPoint(mountPoint) {
        std::vector<std::string> argv = {
            KEMO_MOUNT,         "-f", "--codepage", "1252", "--emulated", recorder.string(),
            mountPoint.string()};
        std::vector<char*> pointers;
        for (std::string& word : argv) {
            pointers.push_back(word.data());
        }
        pointers.push_back(nullptr);
        if (posix_spawn(&m_pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) {
            std::fprintf(stderr, "kemo_mount_bench: cannot start kemo-mount\n");
            std::exit(1);
        }
        // The spawn returns before the mount is in place; a command started now would see the
        // empty folder beneath.
        while (!IsMounted(m_mountPoint)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Unmounting comes first because it is what makes the foreground process end; the wait then
    // returns once it has gone.
    ~Mounted() {
        Run({"fusermount3", "-u", m_mountPoint.string()});
        ::waitpid(m_pid, nullptr, 0);
    }
    // A copy would unmount and wait for the same process a second time.
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

private:
    fs::path m_mountPoint;
    pid_t m_pid = -1;
};

// Sorts its own copy, leaving the caller's order alone; values must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        std::printf("kemo_mount_bench: /dev/fuse cannot be opened here\n");
        return 0;
    }
    std::string pattern = (fs::temp_directory_path() / "kemo-mount-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, hence the writable string.
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path recorder = root / "recorder";
    const fs::path pc = root / "pc";
    const fs::path mnt = root / "mnt";
    fs::create_directories(recorder / "C" / "MANY");
    fs::create_directories(pc);
    fs::create_directories(mnt);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    std::ofstream(recorder / "recorder.ini") << "[Storage]\nSystemTotalBytes=4000000000\n"
                                                "[Bus]\nSpeed=high\n";
    {
        // The scope closes the stream, so the file is complete on disk before any command reads
        // it.
        std::ofstream out(recorder / "C" / "big.bin", std::ios::binary);
        std::mt19937 random(7);
        std::string block(1 << 16, '\0');
        // 305 full blocks of 65536 bytes make 19,988,480; the last write is cut to the remaining
        // 11,520.
        for (std::uint64_t written = 0; written < kFileBytes; written += block.size()) {
            for (char& c : block) {
                c = static_cast<char>(random());
            }
            out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(
                                        block.size(), kFileBytes - written)));
        }
    }
    for (int i = 0; i < kFolderEntries; ++i) {
        std::ofstream(recorder / "C" / "MANY" / ("memo" + std::to_string(i) + ".wav")) << i;
    }

    const std::vector<std::string> kemoctl = {KEMO_KEMOCTL, "--codepage", "1252", "--emulated",
                                              recorder.string()};
    std::vector<double> getMs;
    std::vector<double> cpMs;
    std::vector<double> kemoctlLsMs;
    std::vector<double> lsMs;
    for (int round = 0; round < kRounds; ++round) {
        auto get = kemoctl;
        get.insert(get.end(), {"get", "C:\\big.bin", (pc / "got.bin").string()});
        getMs.push_back(TimedMs(get));
        auto ls = kemoctl;
        ls.insert(ls.end(), {"ls", "C:\\MANY"});
        kemoctlLsMs.push_back(TimedMs(ls));
        {
            const Mounted mounted(recorder, mnt);
            cpMs.push_back(
                TimedMs({"cp", (mnt / "C" / "big.bin").string(), (pc / "copied.bin").string()}));
            lsMs.push_back(TimedMs({"ls", "-l", (mnt / "C" / "MANY").string()}));
        }
    }
    const double mb = static_cast<double>(kFileBytes) / 1e6;
    const double get = Median(getMs);
    const double cp = Median(cpMs);
    std::printf("| case | kemoctl | through the mount | mount / kemoctl |\n|---|---|---|---|\n");
    // Speed is the inverse of time, hence get over cp: 500 ms against 1000 ms gives 50 %.
    std::printf(
        "| read a 20 MB file (high speed): kemoctl get, cp out of the mount | %.0f ms, "
        "%.2f MB/s | %.0f ms, %.2f MB/s | %.0f %% of the speed |\n",
        get, mb / (get / 1000), cp, mb / (cp / 1000), 100 * get / cp);
    // Here the ratio is of times, so above 1 means the mount is slower.
    std::printf(
        "| list a folder of %d entries: kemoctl ls, ls -l in the mount | %.1f ms | %.1f "
        "ms | x%.2f of the time |\n",
        kFolderEntries, Median(kemoctlLsMs), Median(lsMs), Median(lsMs) / Median(kemoctlLsMs));
    std::printf("(medians of %d rounds; every round mounts afresh, the mounting not timed)\n",
                kRounds);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
