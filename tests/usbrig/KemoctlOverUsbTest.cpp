// SPDX-License-Identifier: MIT
// kemoctl on the real libusb path: the recorder is a USB device that libusb finds through
// udev and usbfs (umockdev), kestrel binds it, and every byte crosses real bulk URBs.
#include "RigRun.h"

namespace kemo::usbrig::test {
namespace {

// Runs kemoctl as a separate process under the USB rig and judges it from outside, by exit status,
// printed text and the files left on either side. Tests that need the recorder pass their first
// run to SKIP_UNLESS_RIG_RUNS before they check its outcome, so that a machine without umockdev
// skips instead of failing. The last tests start the rig binary directly and pin its own refusals:
// 77 when umockdev cannot be loaded, 2 with the usage for a bad command line.
bool SameBytes(const std::string& a, const std::string& b) {
    return a == b;  // a mismatch of megabytes is reported by size, not printed
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one UsbRigTest already has.
class RoundTrip : public UsbRigTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RoundTrip, PutAndGetMoveEveryByte) {
    const std::string bytes = PatternBytes(GetParam());
    WriteBytes(Pc("out.bin"), bytes);

    const ProcessRun put = Kemoctl({"put", Pc("out.bin").string(), "C:\\file.bin"});
    SKIP_UNLESS_RIG_RUNS(put);
    ASSERT_EQ(put.status, 0) << put.err;
    // The file is read straight from the recorder's folder, so put is judged without get. A fault
    // that both directions mirrored would pass a plain round trip.
    const std::string onRecorder = ReadBytes(AreaC() / "file.bin");
    EXPECT_EQ(onRecorder.size(), bytes.size());
    EXPECT_TRUE(SameBytes(onRecorder, bytes));

    // The copy comes back under another name, so the file that was sent cannot be mistaken for the
    // one received.
    const ProcessRun get = Kemoctl({"get", "C:\\file.bin", Pc("back.bin").string()});
    ASSERT_EQ(get.status, 0) << get.err;
    const std::string back = ReadBytes(Pc("back.bin"));
    EXPECT_EQ(back.size(), bytes.size());
    EXPECT_TRUE(SameBytes(back, bytes));
}

// One byte, one 32 KB chunk exactly, one byte past it, and a long file of many chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, ::testing::Values(1, 32768, 32769, 5'000'000));

TEST_F(UsbRigTest, CheckFindsTheRecorderOnUsb) {
    const ProcessRun run = Kemoctl({"check"});
    SKIP_UNLESS_RIG_RUNS(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "recorder attached\n");
}

TEST_F(UsbRigTest, FolderCommandsChangeTheRecordersStorage) {
    const ProcessRun mkdir = Kemoctl({"mkdir", "C:\\VOICE"});
    SKIP_UNLESS_RIG_RUNS(mkdir);
    ASSERT_EQ(mkdir.status, 0) << mkdir.err;
    EXPECT_TRUE(fs::is_directory(AreaC() / "VOICE"));

    WriteBytes(Pc("memo.wav"), PatternBytes(1000));
    ASSERT_EQ(Kemoctl({"put", Pc("memo.wav").string(), "C:\\VOICE\\memo.wav"}).status, 0);
    const ProcessRun ls = Kemoctl({"ls", "C:\\VOICE"});
    ASSERT_EQ(ls.status, 0) << ls.err;
    // Size and name are looked for separately, which leaves open what the listing prints between
    // them.
    EXPECT_NE(ls.out.find("- 1000 "), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find(" memo.wav\n"), std::string::npos) << ls.out;

    // The target is a bare name, not a path: the file stays in VOICE and changes its name there.
    const ProcessRun mv = Kemoctl({"mv", "C:\\VOICE\\memo.wav", "talk.wav"});
    ASSERT_EQ(mv.status, 0) << mv.err;
    EXPECT_EQ(EntryNames(AreaC() / "VOICE"), std::vector<std::string>{"talk.wav"});

    const ProcessRun rm = Kemoctl({"rm", "C:\\VOICE\\talk.wav"});
    ASSERT_EQ(rm.status, 0) << rm.err;
    EXPECT_TRUE(EntryNames(AreaC() / "VOICE").empty());
}

TEST_F(UsbRigTest, DfAndInfoReadTheRecorder) {
    WriteBytes(AreaC() / "a.wav", PatternBytes(4096));
    const ProcessRun df = Kemoctl({"df", "C"});
    SKIP_UNLESS_RIG_RUNS(df);
    ASSERT_EQ(df.status, 0) << df.err;
    // The total is 256 MiB, and 268435456 - 4096 = 268431360 is free. The used figure is a.wav
    // alone, since recorder.ini lies beside the C folder and not in it.
    EXPECT_EQ(df.out, "total 268435456\nused 4096\nfree 268431360\n");

    const ProcessRun info = Kemoctl({"info"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "KEMO Recorder (1.2-3.4)\n");
}

TEST_F(UsbRigTest, CablePulledDuringAPutLeavesNoFileOnTheRecorder) {
    WriteBytes(Pc("long.wav"), PatternBytes(1'000'000));
    // The second list holds options for the rig, not for kemoctl. The cable goes after 300000
    // bytes, well before the file of 1000000 could be through.
    const ProcessRun run =
        Kemoctl({"put", Pc("long.wav").string(), "C:\\long.wav"}, {"--pull-after-bytes", "300000"});
    SKIP_UNLESS_RIG_RUNS(run);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("'C:\\long.wav'"), std::string::npos) << run.err;
    EXPECT_TRUE(EntryNames(AreaC()).empty()) << "the recorder keeps no partial file";
}

TEST_F(UsbRigTest, CablePulledDuringAGetLeavesNoFileOnThePc) {
    WriteBytes(AreaC() / "long.wav", PatternBytes(1'000'000));
    const ProcessRun run =
        Kemoctl({"get", "C:\\long.wav", Pc("long.wav").string()}, {"--pull-after-bytes", "300000"});
    SKIP_UNLESS_RIG_RUNS(run);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    // The message names the path on the recorder, as it does for put, although here the unfinished
    // file would be on the PC.
    EXPECT_NE(run.err.find("'C:\\long.wav'"), std::string::npos) << run.err;
    EXPECT_TRUE(EntryNames(PcFolder()).empty()) << "neither the file nor its temporary is left";
}

TEST_F(UsbRigTest, RecorderHeldByAnotherProcessIsReportedInUse) {
    const ProcessRun run = Kemoctl({"check"}, {"--claimed"});
    SKIP_UNLESS_RIG_RUNS(run);
    EXPECT_EQ(run.status, 1);
    // The whole error output is compared. Its ending is the sentence DescribeFailure gives for
    // LIBUSB_ERROR_BUSY, so the libusb reason has to reach the user unchanged.
    EXPECT_EQ(run.err,
              "kemoctl: check: no recorder attached that can be used: the recorder is in use by "
              "another program\n");
}

TEST(UsbRig, WithoutUmockdevSaysWhyInOneLineAndExits77) {
    ::setenv("KEMO_USB_RIG_PRELOAD", "libkemo-no-such-preload.so.0", 1);
    // No such folder can be made under /proc, yet the expected line is about the preload, so that
    // problem is reported first. The variable is unset right after the run to keep it from later
    // tests.
    const ProcessRun run =
        RunProcess({KEMO_USB_RIG_BINARY, "/proc/kemo-no-recorder", "--", "true"});
    ::unsetenv("KEMO_USB_RIG_PRELOAD");
    EXPECT_EQ(run.status, 77);
    EXPECT_EQ(run.err,
              "kemo-usb-rig: umockdev cannot run here: libkemo-no-such-preload.so.0 cannot be "
              "loaded (is umockdev installed?)\n");
    EXPECT_EQ(run.out, "");
}

// One refused command line. The name becomes the end of the test's name, so it has to be unique
// and made of letters, digits or underscores; message is the first error line without its
// "kemo-usb-rig: " prefix.
struct BadRigLine {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

class RigCommandLine : public ::testing::TestWithParam<BadRigLine> {};

TEST_P(RigCommandLine, IsRefusedWithItsUsage) {
    std::vector<std::string> argv{KEMO_USB_RIG_BINARY};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ProcessRun run = RunProcess(argv);
    EXPECT_EQ(run.status, 2);
    ASSERT_FALSE(run.ErrLines().empty());
    // The first line has to match exactly, while the usage may follow anywhere after it.
    EXPECT_EQ(run.ErrLines().front(), std::string("kemo-usb-rig: ") + GetParam().message);
    EXPECT_NE(run.err.find("usage: kemo-usb-rig"), std::string::npos);
}

// The first three cases add one piece at a time, nothing, then the folder, then '--', and each
// expects the next missing piece to be named. The other two are complete except for one bad
// option.
INSTANTIATE_TEST_SUITE_P(
    Lines, RigCommandLine,
    ::testing::Values(
        BadRigLine{"NoFolder", {}, "the recorder's storage folder DIR is missing"},
        BadRigLine{"NoSeparator", {"dir"}, "'--' and the command to run are missing"},
        BadRigLine{"NoCommand", {"dir", "--"}, "the command to run is missing"},
        BadRigLine{"BadCount",
                   {"--pull-after-bytes", "many", "dir", "--", "true"},
                   "'many' is not a byte count"},
        BadRigLine{"UnknownOption", {"--fast", "dir", "--", "true"}, "unknown option '--fast'"}),
    [](const ::testing::TestParamInfo<BadRigLine>& line) { return std::string(line.param.name); });

}  // namespace
}  // namespace kemo::usbrig::test
