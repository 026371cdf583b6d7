// SPDX-License-Identifier: MIT
#include "RigRun.h"

#include "tests/support/TestFolders.h"

namespace kemo::usbrig::test {

// Gives each test its own recorder and PC folders under one temporary root, and runs kemoctl
// through the rig on that recorder.
UsbRigTest::UsbRigTest() {
    m_root = kemo::test::MakeTemporaryFolder("kemo-usbrig");
    m_recorder = m_root / "recorder";
    m_pc = m_root / "pc";
    kemo::test::MakeQuickRecorder(m_recorder);
    fs::create_directories(m_pc);
}

UsbRigTest::~UsbRigTest() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(m_root, error);
}

ProcessRun UsbRigTest::Kemoctl(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& rigOptions) {
    std::vector<std::string> argv{KEMO_USB_RIG_BINARY};
    argv.insert(argv.end(), rigOptions.begin(), rigOptions.end());
    // Rig options must precede the recorder folder; what follows "--" is the command the rig runs.
    argv.insert(argv.end(), {m_recorder.string(), "--", KEMOCTL_BINARY, "--codepage", "1252"});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv);
}

}  // namespace kemo::usbrig::test
