// SPDX-License-Identifier: MIT
// put of a long name whose cut lands on another entry: refused before anything is sent, with
// the entry named, unless --replace says to replace it.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;

const std::string kFirst = std::string(40, 'x') + "_first.txt";
const std::string kSecond = std::string(40, 'x') + "_second.txt";
// 38 characters: the base is cut to 34 to keep ".txt".
const std::string kStored = std::string(34, 'x') + ".txt";

class CutNameClashTest : public KemoctlTest {
protected:
    void SetUp() override {
        WriteBytes(Pc("a.txt"), "the first file");
        WriteBytes(Pc("b.txt"), "the second file");
        const ToolRun first = Emulated({"put", Pc("a.txt").string(), "D:\\" + kFirst});
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_THAT(EntryNames(AreaD()), ElementsAre(kStored));
    }
};

TEST_F(CutNameClashTest, ASecondNameCutToTheSameEntryIsRefusedAndNothingIsSent) {
    const fs::path trace = Pc("trace.txt");

    const ToolRun second =
        Emulated({"--trace", trace.string(), "put", Pc("b.txt").string(), "D:\\" + kSecond});

    EXPECT_EQ(second.status, 1);
    EXPECT_THAT(
        second.ErrLines(),
        ElementsAre("kemoctl: put: 'D:\\" + kSecond +
                    "': the recorder keeps this name cut to 38 characters, as 'D:\\" + kStored +
                    "', and that is another file already there; nothing was sent "
                    "(--replace replaces it)"));
    EXPECT_EQ(ReadBytes(AreaD() / kStored), "the first file");
    // A download request starts with the command word 0xCD750187: none went out.
    EXPECT_EQ(ReadBytes(trace).find("> 64 870175cd"), std::string::npos);
}

TEST_F(CutNameClashTest, ReplaceLetsTheSecondFileTakeTheEntry) {
    const ToolRun second = Emulated({"--replace", "put", Pc("b.txt").string(), "D:\\" + kSecond});

    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(EntryNames(AreaD()), ElementsAre(kStored));
    EXPECT_EQ(ReadBytes(AreaD() / kStored), "the second file");
}

TEST_F(CutNameClashTest, TheStoredNameItselfReplacesItsEntryOnlyWhenToldTo) {
    const ToolRun refused = Emulated({"put", Pc("b.txt").string(), "D:\\" + kStored});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.ErrLines(),
                ElementsAre("kemoctl: put: already there: 'D:\\" + kStored +
                            "'; nothing was copied (--replace replaces, --skip-existing keeps)"));
    EXPECT_NE(ReadBytes(AreaD() / kStored), "the second file");

    const ToolRun again = Emulated({"--replace", "put", Pc("b.txt").string(), "D:\\" + kStored});

    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadBytes(AreaD() / kStored), "the second file");
}

}  // namespace
}  // namespace kemo::kemoctl::test
