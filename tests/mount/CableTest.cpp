// SPDX-License-Identifier: MIT
// The mount on the real libusb path, through kemo-usb-rig: a cable pulled during a copy and
// plugged back in.
#include <csignal>
#include <thread>

#include "MountHarness.h"

namespace kemo::mount::test {
namespace {

TEST_F(MountTest, ACablePulledDuringACopyFailsItAndThePlugBackServesAgain) {
    WriteBytes(Pc("long.wav"), PatternBytes(1'000'000));
    WriteBytes(AreaC() / "memo.wav", PatternBytes(5000));
    const int mounted = MountThroughRig({"--pull-after-bytes", "300000"});
    if (mounted == 77) {
        GTEST_SKIP() << MountLog();
    }
    ASSERT_EQ(mounted, 0) << MountLog();

    const ProcessRun cp = RunTool({"cp", Pc("long.wav").string(), MntC("long.wav").string()});
    EXPECT_NE(cp.status, 0);
    EXPECT_NE(cp.err.find("Input/output error"), std::string::npos) << cp.err;
    EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{"memo.wav"});
    const ProcessRun gone = RunTool({"ls", MntC().string()});
    EXPECT_NE(gone.err.find("Input/output error"), std::string::npos) << gone.err;

    ASSERT_EQ(::kill(MountPid(), SIGUSR2), 0);
    // The recorder comes back through the port's hotplug; a bound only against a hang.
    ProcessRun ls;
    for (int attempt = 0; attempt < 500; ++attempt) {
        ls = RunTool({"ls", MntC().string()});
        if (ls.status == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ls.status, 0) << ls.err;
    EXPECT_EQ(ls.out, "memo.wav\n");
    EXPECT_TRUE(HoldsBytes(MntC("memo.wav"), PatternBytes(5000)));
}

}  // namespace
}  // namespace kemo::mount::test
