// SPDX-License-Identifier: MIT
#pragma once

// Runs kemoctl as a separate process on the emulated recorder plugged into kemo-usb-rig's
// USB port, as a user would from a shell, and collects what it printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"
#include "tests/support/TestFiles.h"

namespace kemo::usbrig::test {

namespace fs = std::filesystem;

using kemo::test::ProcessRun;
using kemo::test::RunProcess;

using kemo::test::EntryNames;
using kemo::test::PatternBytes;
using kemo::test::ReadBytes;
using kemo::test::WriteBytes;

// Each test gets ROOT/recorder (quick timings) and ROOT/pc. A test whose rig cannot run
// umockdev here is skipped with the rig's one line.
class UsbRigTest : public ::testing::Test {
protected:
    UsbRigTest();
    ~UsbRigTest() override;

    // kemo-usb-rig [rigOptions] RECORDER -- kemoctl --codepage 1252 arguments
    ProcessRun Kemoctl(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& rigOptions = {});

    fs::path AreaC() const { return m_recorder / "C"; }
    const fs::path& RecorderRoot() const { return m_recorder; }
    const fs::path& PcFolder() const { return m_pc; }
    fs::path Pc(const std::string& name) const { return m_pc / name; }

private:
    fs::path m_root;
    fs::path m_recorder;
    fs::path m_pc;
};

// Skips the current test when the run says umockdev cannot run here.
#define SKIP_UNLESS_RIG_RUNS(run)      \
    do {                               \
        if ((run).status == 77) {      \
            GTEST_SKIP() << (run).err; \
        }                              \
    } while (false)

}  // namespace kemo::usbrig::test
