// SPDX-License-Identifier: MIT
#include "RigRun.h"

#include <cstdlib>

namespace kemo::usbrig::test {

// Gives each test its own folders for the recorder and the PC, and runs kemoctl inside the rig on
// them. The constructor makes the tree and the recorder's settings before any command can run, and
// the destructor removes it again.
UsbRigTest::UsbRigTest() {
    std::string pattern = (fs::temp_directory_path() / "kemo-usbrig-XXXXXX").string();
    // mkdtemp writes the final name over the XXXXXX in place, so it needs the string's own
    // writable buffer.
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
    // Order matters: rig options come before the recorder folder, and what follows "--" is the
    // command the rig runs.
    argv.insert(argv.end(), rigOptions.begin(), rigOptions.end());
    argv.insert(argv.end(), {m_recorder.string(), "--", KEMOCTL_BINARY, "--codepage", "1252"});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv);
}

}  // namespace kemo::usbrig::test
