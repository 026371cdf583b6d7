// SPDX-License-Identifier: MIT
#include "MountRunner.h"

#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

#include "FuseOperations.h"
#include "LocalCopies.h"
#include "MountCommandLine.h"
#include "MountFileSystem.h"
#include "RecorderSession.h"
#include "platform/RecorderMounts.h"
#include "tools/common/LinkSession.h"
#include "tools/common/LocaleCodePage.h"
#include "tools/common/RecorderHost.h"

namespace kemo::mount {
namespace {

// Takes a parsed command line through to an exit status: it checks the mount point, makes the
// paths absolute, forks unless told to stay in the foreground, then greets the recorder and serves
// the mount through libfuse. In the background, the parent blocks in Split on a pipe while the
// child runs Serve. The child sends one status byte, from Serve once the mount stands, or from
// RunKemoMount when Serve gave up before that. The first report closes the pipe, so a later one
// does nothing.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The parent's side of going to the background: it waits for the child's word that the
// mount is in place, or that it failed, and exits with it.
class Background {
public:
    // Forks before anything starts a thread; false in the parent, whose status is set.
    bool Split(int& parentStatus) {
        // The parent reads from ends[0] and the child writes to ends[1]. With O_CLOEXEC a program
        // the child executes gets no copy of the write end, which would otherwise keep the
        // parent's read waiting after the child has died.
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            std::cerr << "kemo-mount: " << std::strerror(errno) << '\n';
            parentStatus = kExitFailure;
            return false;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            std::cerr << "kemo-mount: " << std::strerror(errno) << '\n';
            parentStatus = kExitFailure;
            return false;
        }
        if (child > 0) {
            ::close(ends[1]);
            unsigned char status = kExitFailure;
            ssize_t n = 0;
            // Returns when the byte arrives or when the last write end closes. That is why the
            // parent closes its own ends[1] first: with it open, a child that died silently would
            // leave this read blocked for good.
            do {
                n = ::read(ends[0], &status, 1);
            } while (n < 0 && errno == EINTR);
            // A byte of 2 comes out as 2. End of file (n == 0, the child ended without a report)
            // and a read error (n == -1) both count as failure.
            parentStatus = n == 1 ? status : kExitFailure;
            return false;
        }
        ::close(ends[0]);
        // A non-negative m_pipe marks a child that still owes its parent a status.
        m_pipe = ends[1];
        ::setsid();
        return true;
    }

    // Tells the parent; once mounted the child lets go of the terminal.
    void Report(int status) {
        // True in the foreground, where Split never ran, and after the first report.
        if (m_pipe < 0) {
            return;
        }
        const auto byte = static_cast<unsigned char>(status);
        [[maybe_unused]] const ssize_t n = ::write(m_pipe, &byte, 1);
        ::close(m_pipe);
        m_pipe = -1;
        // Done only after success: from here on the process has no terminal to write to, so
        // messages about a failed start have to come before this.
        if (status == kExitSuccess) {
            if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
                // If the process was started with a standard stream closed, open may have returned
                // 0, 1 or 2 itself, and closing that number would undo the dup2 above.
                if (null > STDERR_FILENO) {
                    ::close(null);
                }
            }
            // A working folder keeps its file system busy, so staying in the starting folder could
            // block its unmounting.
            [[maybe_unused]] const int changed = ::chdir("/");
        }
    }

private:
    int m_pipe = -1;
};

// The -o value for a mount option, its commas and backslashes escaped.
std::string OptionValue(const std::string& text) {
    // libfuse splits an -o value at commas, so a,b\c has to be passed as a\,b\\c to stay one
    // value.
    std::string escaped;
    for (const char c : text) {
        if (c == ',' || c == '\\') {
            escaped.push_back('\\');
        }
        escaped.push_back(c);
    }
    return escaped;
}

// fuse_new takes its arguments as a C program's.
class FuseArguments {
public:
    // The pointers lead into the strings of m_words, which therefore must not change after this
    // loop; a copy of the object would point into the original's strings, hence the deleted copy
    // operations.
    explicit FuseArguments(std::vector<std::string> words) : m_words(std::move(words)) {
        for (std::string& word : m_words) {
            m_pointers.push_back(word.data());
        }
        m_arguments.argc = static_cast<int>(m_pointers.size());
        m_arguments.argv = m_pointers.data();
        // Zero tells libfuse that it does not own argv. If option parsing puts an allocated list
        // in its place, the destructor's fuse_opt_free_args frees that one and leaves these
        // strings alone.
        m_arguments.allocated = 0;
    }
    ~FuseArguments() { fuse_opt_free_args(&m_arguments); }
    FuseArguments(const FuseArguments&) = delete;
    FuseArguments& operator=(const FuseArguments&) = delete;

    fuse_args* Get() { return &m_arguments; }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_pointers;
    fuse_args m_arguments{};
};

struct FuseDeleter {
    void operator()(fuse* instance) const { fuse_destroy(instance); }
};

int Serve(const MountCommandLine& line, const std::string& mountPoint, Background& background) {
    const int codePage = line.recorder.codePage.value_or(tools::CodePageFromEnvironment());
    tools::RecorderHost host("kemo-mount");
    if (!host.Start(line.recorder, codePage, std::cerr)) {
        return kExitFailure;
    }
    int status = kExitFailure;
    {
        // Declared first in this scope and so destroyed last, after the fuse instance, the file
        // system, the copies and the session. The scope ends before FinishTrace, so all of them
        // are gone by then.
        const tools::LinkSession closer;
        RecorderSession session;
        if (const LinkStatus greeted = session.Greet(); greeted != LinkStatus::Ok) {
            std::cerr << "kemo-mount: " << tools::AttachProblem(greeted) << '\n';
            return kExitFailure;
        }
        LocalCopies copies;
        std::string reason;
        if (!copies.Create(reason)) {
            std::cerr << "kemo-mount: " << reason << '\n';
            return kExitFailure;
        }
        MountFileSystem fileSystem(session, copies);

        std::vector<std::string> words = {"kemo-mount"};
        words.push_back("-o");
        // The source name is built from the emulated root, a path that may hold commas, so it is
        // escaped.
        words.push_back(
            "fsname=" + OptionValue(platform::RecorderMountSource(line.recorder.emulatedRoot)) +
            ",subtype=" + platform::kRecorderMountSubtype);
        for (const std::string& option : line.fuseOptions) {
            words.push_back("-o");
            words.push_back(option);
        }
        if (line.debug) {
            words.push_back("-d");
        }
        FuseArguments arguments(std::move(words));
        // The instance is given a pointer to fileSystem, so it is declared after it and destroyed
        // before it.
        const std::unique_ptr<fuse, FuseDeleter> instance(
            fuse_new(arguments.Get(), &FuseOperations(), sizeof(fuse_operations), &fileSystem));
        if (!instance) {
            // The library has said which option it did not take.
            return kExitUsage;
        }
        if (fuse_mount(instance.get(), mountPoint.c_str()) != 0) {
            std::cerr << "kemo-mount: " << tools::Quoted(mountPoint) << ": cannot mount there\n";
            return kExitFailure;
        }
        fuse_session* fuseSession = fuse_get_session(instance.get());
        fuse_set_signal_handlers(fuseSession);
        // Has to come before the loop, which does not return until the mount ends. Calls that
        // arrive between the mount and the loop wait in the kernel, so the parent may already
        // return.
        background.Report(kExitSuccess);
        const int served =
            line.singleThreaded ? fuse_loop(instance.get()) : fuse_loop_mt(instance.get(), 0);
        fuse_remove_signal_handlers(fuseSession);
        fuse_unmount(instance.get());
        status = served == 0 ? kExitSuccess : kExitFailure;
    }
    // A trace that cannot be finished turns even a cleanly ended mount into exit status 1.
    if (!host.FinishTrace()) {
        std::cerr << host.TraceFailure();
        return kExitFailure;
    }
    return status;
}

}  // namespace

int RunKemoMount(std::span<const std::string> arguments) {
    const MountCommandLineParse parse = ParseMountCommandLine(arguments);
    if (!parse.commandLine) {
        std::cerr << "kemo-mount: " << parse.error << '\n' << MountUsageText();
        return kExitUsage;
    }
    MountCommandLine line = *parse.commandLine;
    // Help and version are answered before the mount point is looked at, so they need no existing
    // folder.
    if (line.help) {
        std::cout << MountUsageText();
        return kExitSuccess;
    }
    if (line.version) {
        std::cout << MountVersionText();
        return kExitSuccess;
    }
    struct stat attributes {};
    if (::stat(line.mountPoint.c_str(), &attributes) != 0 || !S_ISDIR(attributes.st_mode)) {
        std::cerr << "kemo-mount: " << tools::Quoted(line.mountPoint) << ": no such folder\n";
        return kExitFailure;
    }
    // A relative mount point would name another folder after Report's chdir. If it cannot be
    // resolved, the text is used as given; free accepts the null pointer of that case.
    char* resolved = ::realpath(line.mountPoint.c_str(), nullptr);
    const std::string mountPoint = resolved != nullptr ? resolved : line.mountPoint;
    std::free(resolved);

    // The file system goes on from the root folder, away from wherever it was started.
    if (line.recorder.emulatedRoot) {
        // The overload with an error code does not throw; on an error the root stays as it was
        // typed.
        std::error_code error;
        const auto absolute = std::filesystem::absolute(*line.recorder.emulatedRoot, error);
        if (!error) {
            line.recorder.emulatedRoot = absolute.string();
        }
    }
    Background background;
    if (!line.foreground) {
        int parentStatus = kExitFailure;
        if (!background.Split(parentStatus)) {
            return parentStatus;
        }
    }
    const int status = Serve(line, mountPoint, background);
    background.Report(status);
    return status;
}

}  // namespace kemo::mount
