// SPDX-License-Identifier: MIT
// kemo-usb-rig: runs a command with the emulated recorder on a USB port that the command's
// libusb finds through the real usbfs calls, served by umockdev.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ChildProcess.h"
#include "RecorderDescriptors.h"
#include "RecorderTestbed.h"
#include "RigCommandLine.h"
#include "UsbfsRecorder.h"
#include "platform/stack/DeviceRuntime.h"
#include "platform/stack/DriverPackage.h"
#include "recorder/EmulatedRecorder.h"
#include "recorder/RecorderConfig.h"

namespace {

namespace fs = std::filesystem;
using namespace kemo;
using namespace kemo::rig;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCannotRun = 77;  // the skip status of test runners

// umockdev's preload library; KEMO_USB_RIG_PRELOAD names another build of it.
std::string PreloadLibrary() {
    const char* other = std::getenv("KEMO_USB_RIG_PRELOAD");
    return other != nullptr && *other != '\0' ? other : "libumockdev-preload.so.0";
}
// Set once the rig runs under the preload itself: umockdev's uevents are built from what the
// sending process sees in /sys, so the test bed's own process must see the test bed too.
constexpr const char* kPreloaded = "KEMO_USB_RIG_PRELOADED";

// Reads the recorder's ids from the driver's installation file, so that the device on the
// rig's port is the one kestrel binds.
bool RecorderIds(std::uint16_t& vendorId, std::uint16_t& productId, std::string& whyNot) {
    for (const fs::path& folder : stack::DriverFolders()) {
        std::error_code error;
        const fs::path inf = folder / "kestrel.inf";
        if (!fs::exists(inf, error)) {
            continue;
        }
        const auto package = stack::ReadDriverPackage(inf, whyNot);
        if (!package || package->UsbIds().empty()) {
            whyNot = inf.string() + ": " + (whyNot.empty() ? "no USB ids" : whyNot);
            return false;
        }
        vendorId = package->UsbIds().front().first;
        productId = package->UsbIds().front().second;
        return true;
    }
    whyNot = "the recorder's driver (kestrel.inf) is not installed";
    return false;
}

// Whether the preload takes effect in this process: the test bed's device is what /sys shows.
bool TestbedVisible(std::uint16_t vendorId) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04x", vendorId);
    std::ifstream file(RecorderTestbed::DevicePath() + "/idVendor");
    std::string vendor;
    return std::getline(file, vendor) && vendor == expected;
}

// Whether the preload library loads at all, tried in a child so that it never takes hold here.
bool PreloadLoads() {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(dlopen(PreloadLibrary().c_str(), RTLD_NOW) != nullptr ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// An AddressSanitizer build refuses to start when another library is preloaded before its
// runtime. umockdev's preload only forwards what it does not emulate, so that order is safe,
// and the command under test may well be such a build.
void LetSanitizersRunAfterThePreload() {
    constexpr std::string_view kOption = "verify_asan_link_order=0";
    const char* current = std::getenv("ASAN_OPTIONS");
    std::string options = current != nullptr ? current : "";
    if (options.find("verify_asan_link_order") != std::string::npos) {
        return;  // the user's choice stands
    }
    if (!options.empty()) {
        options += ':';
    }
    options += kOption;
    setenv("ASAN_OPTIONS", options.c_str(), 1);
}

std::string PreloadList() {
    std::string preload = PreloadLibrary();
    if (const char* more = std::getenv("LD_PRELOAD"); more != nullptr && *more != '\0') {
        preload += std::string(":") + more;
    }
    return preload;
}

int CannotRun(const std::string& why) {
    std::cerr << "kemo-usb-rig: umockdev cannot run here: " << why << '\n';
    return kExitCannotRun;
}

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

class Rig {
public:
    Rig(RecorderTestbed& testbed, std::vector<std::unique_ptr<UsbfsRecorder>>& devices,
        RecorderDescriptors descriptors, recorder::RecorderConfig config, bool claimed, int goneFd)
        : m_testbed(testbed),
          m_devices(devices),
          m_descriptors(std::move(descriptors)),
          m_config(std::move(config)),
          m_claimed(claimed),
          m_goneFd(goneFd) {}

    bool PlugIn(std::string& whyNot) {
        if (m_testbed.Plugged()) {
            return true;
        }
        if (!m_devices.empty()) {
            m_config.unplugAfterBytes.reset();  // a fault is pulled once
        }
        // Each plug-in is a new device; old clients may still hold the node of the one before.
        const int goneFd = m_goneFd;
        auto emulated = std::make_shared<recorder::EmulatedRecorder>(m_config);
        auto gone = [goneFd] {
            const char byte = 1;
            if (write(goneFd, &byte, 1) < 0) {
                // A full pipe already holds a wake-up; nothing is lost.
            }
        };
        m_devices.push_back(std::make_unique<UsbfsRecorder>(std::move(emulated), m_descriptors,
                                                            m_claimed, std::move(gone)));
        return m_testbed.Plug(m_descriptors, m_devices.back()->Handler(), whyNot);
    }

    void Pull() {
        if (!m_devices.empty()) {
            m_devices.back()->Pull();
        }
        m_testbed.Unplug();
    }

private:
    RecorderTestbed& m_testbed;
    std::vector<std::unique_ptr<UsbfsRecorder>>& m_devices;  // the last one is plugged in
    RecorderDescriptors m_descriptors;
    recorder::RecorderConfig m_config;
    bool m_claimed;
    int m_goneFd;
};

int Run(const RigCommandLine& line) {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string whyNot;
    if (!RecorderIds(vendorId, productId, whyNot)) {
        std::cerr << "kemo-usb-rig: " << whyNot << '\n';
        return kExitFailure;
    }
    std::error_code error;
    fs::create_directories(line.storage / "C", error);
    if (error) {
        std::cerr << "kemo-usb-rig: '" << (line.storage / "C").string() << "': " << error.message()
                  << '\n';
        return kExitFailure;
    }
    recorder::RecorderConfig config = recorder::LoadRecorderConfig(line.storage, 1252);
    if (line.pullAfterBytes) {
        config.unplugAfterBytes = line.pullAfterBytes;
    }

    // Blocked before umockdev starts its thread, so that only the loop below sees them.
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGCHLD, SIGUSR1, SIGUSR2, SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&handled, signal);
    }
    sigset_t original;
    pthread_sigmask(SIG_BLOCK, &handled, &original);
    const FileDescriptor signals(signalfd(-1, &handled, SFD_CLOEXEC));
    std::array<int, 2> pipeEnds{-1, -1};
    if (signals.fd < 0 || pipe2(pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "kemo-usb-rig: cannot watch signals\n";
        return kExitFailure;
    }
    const FileDescriptor goneRead(pipeEnds[0]);
    const FileDescriptor goneWrite(pipeEnds[1]);

    // The devices outlive the test bed: once it is gone, umockdev's thread calls them no more.
    std::vector<std::unique_ptr<UsbfsRecorder>> devices;
    const std::unique_ptr<RecorderTestbed> testbed = RecorderTestbed::Create(whyNot);
    if (!testbed) {
        return CannotRun(whyNot);
    }
    const RecorderDescriptors descriptors = MakeRecorderDescriptors(vendorId, productId);
    Rig rig(*testbed, devices, descriptors, config, line.claimed, goneWrite.fd);
    if (!rig.PlugIn(whyNot)) {
        return CannotRun(whyNot);
    }

    if (!TestbedVisible(vendorId)) {
        return CannotRun(PreloadLibrary() + " does not take effect in this process");
    }
    const char* preload = std::getenv("LD_PRELOAD");
    std::map<std::string, std::string> environment = {
        {"LD_PRELOAD", preload != nullptr ? preload : ""},
        {kPreloaded, ""},
        {"UMOCKDEV_DIR", testbed->RootDir()},
        {"KEMO_USB_RIG_PID", std::to_string(getpid())},
        {"KEMO_NO_USB", ""},  // the point is the USB path
    };

    const pid_t child = StartChild(line.command, environment, &original);
    if (child < 0) {
        std::cerr << "kemo-usb-rig: cannot start '" << line.command.front() << "'\n";
        return kExitFailure;
    }
    for (;;) {
        std::array<pollfd, 2> watched{{{signals.fd, POLLIN, 0}, {goneRead.fd, POLLIN, 0}}};
        if (poll(watched.data(), watched.size(), -1) < 0) {
            continue;  // interrupted; everything of interest arrives through the two fds
        }
        if ((watched[1].revents & POLLIN) != 0) {
            char drained[64];
            while (read(goneRead.fd, drained, sizeof drained) > 0) {
            }
            rig.Pull();  // the recorder pulled itself: take it off the bus too
        }
        if ((watched[0].revents & POLLIN) == 0) {
            continue;
        }
        signalfd_siginfo info{};
        if (read(signals.fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
            continue;
        }
        switch (static_cast<int>(info.ssi_signo)) {
            case SIGCHLD: {
                int status = 0;
                if (waitpid(child, &status, WNOHANG) == child) {
                    return ExitCodeOf(status);
                }
                break;
            }
            case SIGUSR1:
                rig.Pull();
                break;
            case SIGUSR2:
                if (!rig.PlugIn(whyNot)) {
                    std::cerr << "kemo-usb-rig: " << whyNot << '\n';
                }
                break;
            default:
                kill(child, static_cast<int>(info.ssi_signo));  // the command decides
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const RigCommandLineParse parse = ParseRigCommandLine(arguments);
    if (!parse.commandLine) {
        std::cerr << "kemo-usb-rig: " << parse.error << '\n' << RigUsageText();
        return kExitUsage;
    }
    if (parse.commandLine->help) {
        std::cout << RigUsageText();
        return 0;
    }
    if (const char* preloaded = std::getenv(kPreloaded);
        preloaded == nullptr || std::string_view(preloaded) != "1") {
        if (!PreloadLoads()) {
            return CannotRun(PreloadLibrary() + " cannot be loaded (is umockdev installed?)");
        }
        setenv("LD_PRELOAD", PreloadList().c_str(), 1);
        LetSanitizersRunAfterThePreload();
        setenv(kPreloaded, "1", 1);
        execv("/proc/self/exe", argv);
        return CannotRun("cannot start again under " + PreloadLibrary());
    }
    return Run(*parse.commandLine);
}
