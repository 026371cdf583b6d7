// SPDX-License-Identifier: MIT
// The recorder pulled in the middle of a transfer: the command ends with one clear line, at
// once, and leaves nothing half-written behind.
#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

TEST_F(KemoctlTest, PutEndsWithAMessageWhenTheRecorderIsPulled) {
    WriteBytes(Pc("long.wav"), PatternBytes(1'000'000));
    AppendRecorderIni("[Faults]\nUnplugAfterBytes=300000\n");
    const ToolRun run = Emulated({"put", Pc("long.wav").string(), "D:\\long.wav"});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("D:\\long.wav"), std::string::npos) << run.err;
    EXPECT_TRUE(EntryNames(AreaD()).empty()) << "the recorder keeps no partial file";
}

TEST_F(KemoctlTest, GetEndsWithAMessageAndNoPartialFileWhenTheRecorderIsPulled) {
    WriteBytes(AreaD() / "long.wav", PatternBytes(1'000'000));
    AppendRecorderIni("[Faults]\nUnplugAfterBytes=300000\n");
    const ToolRun run = Emulated({"get", "D:\\long.wav", Pc("long.wav").string()});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("D:\\long.wav"), std::string::npos) << run.err;
    EXPECT_TRUE(EntryNames(PcFolder()).empty()) << "neither the file nor its temporary is left";
}

}  // namespace
}  // namespace kemo::kemoctl::test
