// SPDX-License-Identifier: MIT
#pragma once

// Mounts an emulated recorder with the real kemo-mount and the kernel's FUSE, and uses the
// mount as any program would: through ordinary tools and system calls.

#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"
#include "tests/support/TestFiles.h"

namespace kemo::mount::test {

namespace fs = std::filesystem;

using kemo::test::EntryNames;
using kemo::test::HoldsBytes;
using kemo::test::PatternBytes;
using kemo::test::ProcessRun;
using kemo::test::ReadBytes;
using kemo::test::WriteBytes;

// Why FUSE cannot be used here, or empty when it can.
std::string WhyNoFuse();

// The program of that name on PATH, or the name itself.
std::string OnPath(const std::string& program);

// Runs a tool found on PATH.
ProcessRun RunTool(std::vector<std::string> argv);

// Each test gets ROOT/recorder (quick timings), ROOT/pc for PC files and ROOT/mnt to mount on;
// the mount keeps its private files under ROOT/cache. Skipped with one line without FUSE.
class MountTest : public ::testing::Test {
protected:
    MountTest();
    ~MountTest() override;

    void SetUp() override;
    void TearDown() override;

    // kemo-mount -f --emulated RECORDER --codepage 1252 [options] MNT, returning once the
    // mount is in place; false (and a failure) when it is not.
    bool Mount(const std::vector<std::string>& options = {});
    // kemo-usb-rig [rigOptions] RECORDER -- kemo-mount -f --codepage 1252 MNT: 0 once the
    // mount is in place, else the rig's exit status (77: umockdev cannot run here).
    int MountThroughRig(const std::vector<std::string>& rigOptions = {});
    // The process that serves the mount: kemo-mount, or the rig around it.
    pid_t MountPid() const { return m_mountPid; }
    // fusermount3 -u MNT, then the mount's exit status.
    int Unmount();
    // What the mount wrote to its output and error streams.
    std::string MountLog() const;

    // Adds lines to RECORDER/recorder.ini; before Mount.
    void AppendRecorderIni(const std::string& lines);

    const fs::path& Root() const { return m_root; }
    const fs::path& RecorderRoot() const { return m_recorder; }
    fs::path AreaC() const { return m_recorder / "C"; }
    fs::path Pc(const std::string& name) const { return m_pc / name; }
    const fs::path& Mnt() const { return m_mnt; }
    fs::path MntC(const std::string& name = {}) const { return m_mnt / "C" / name; }
    const fs::path& CacheHome() const { return m_cache; }

private:
    int StartMount(std::vector<std::string> argv);

    fs::path m_root;
    fs::path m_recorder;
    fs::path m_pc;
    fs::path m_mnt;
    fs::path m_cache;
    pid_t m_mountPid = -1;
};

}  // namespace kemo::mount::test
