// SPDX-License-Identifier: MIT
// Names that cut to one entry, and names that go back exactly as the recorder listed them.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "link/ListedNames.h"

namespace kemo {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

// Pins down what happens to names too long for the recorder, which are cut to 38 characters with
// their extension kept. The two part names have 45 characters and differ only in the piece that is
// cut out, so both become kStored: 34 characters plus '.wav'. The tests look at clashes within one
// batch, then at a clash with an entry already listed, and finally at ListedNames, which must be
// told of a folder's entries through Note before WirePath can send them back uncut.
const std::string kPart1 = "Interview_with_the_mayor_2026-12-18_part1.wav";
const std::string kPart2 = "Interview_with_the_mayor_2026-12-18_part2.wav";
const std::string kStored = "Interview_with_the_mayor_2026-12-1.wav";

TEST(CutNameClashes, NamesThatCutToOneEntryAreGroupedUnderTheStoredName) {
    // 'memo.wav' and 'MEMO.WAV' clash though neither is cut, because case is ignored; the group
    // takes the spelling that came first. 'other.wav' stands alone and forms no group. The results
    // hold positions in this vector, not names.
    const std::vector<std::string> names = {kPart1, "memo.wav", kPart2, "MEMO.WAV", "other.wav"};

    const auto clashes = FindCutNameClashes(names, 1252);

    EXPECT_THAT(clashes, ElementsAre(AllOf(Field(&CutNameClash::storedName, kStored),
                                           Field(&CutNameClash::names, ElementsAre(0u, 2u))),
                                     AllOf(Field(&CutNameClash::storedName, "memo.wav"),
                                           Field(&CutNameClash::names, ElementsAre(1u, 3u)))));
}

struct TakenCase {
    const char* label;
    std::string name;
    std::vector<std::string> listed;
    std::optional<std::string> taken;
};

class EntryTheCutNameTakesTest : public ::testing::TestWithParam<TakenCase> {};

TEST_P(EntryTheCutNameTakesTest, IsTheListedEntryOnlyACutLandsOn) {
    EXPECT_EQ(EntryTheCutNameTakes(GetParam().name, GetParam().listed, 1252), GetParam().taken);
}

// The result is the entry as listed, so its own case comes back even when the cut name is spelled
// differently. In the last row the full name is itself listed, so it takes no other entry although
// kStored is there too.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTheCutNameTakesTest,
    ::testing::Values(TakenCase{"CutOntoAnother", kPart2, {"a.wav", kStored}, kStored},
                      TakenCase{"CutOntoAnotherOfOtherCase",
                                kPart2,
                                {"INTERVIEW_WITH_THE_MAYOR_2026-12-1.WAV"},
                                "INTERVIEW_WITH_THE_MAYOR_2026-12-1.WAV"},
                      TakenCase{"CutOntoNothing", kPart2, {"a.wav"}, std::nullopt},
                      TakenCase{"NotCut", "a.wav", {"a.wav"}, std::nullopt},
                      TakenCase{"ListedItself", kPart2, {kPart2, kStored}, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// 38 two-byte characters of code page 949 ("가" is B0 A1): read in 1252 they count 76.
const std::string kKorean = [] {
    std::string name;
    for (int i = 0; i < 38; ++i) {
        name += "\xB0\xA1";
    }
    return name;
}();

TEST(ListedNames, ANameTheFolderListedGoesBackAsListedAndOthersAreCut) {
    ListedNames listed;
    listed.Note("D:\\", {kKorean, "VOICE"}, 1252);
    listed.Note("D:\\VOICE\\", {"MEMO.WAV"}, 1252);

    EXPECT_EQ(listed.WirePath("D:\\" + kKorean, 1252), "D:\\" + kKorean);
    // Folder and file names are found without regard to case and replaced by the listed spelling;
    // the drive letter stays as typed.
    EXPECT_EQ(listed.WirePath("d:\\voice\\memo.wav", 1252), "d:\\VOICE\\MEMO.WAV");
    // Not listed in that folder: cut, as a new name is.
    EXPECT_EQ(listed.WirePath("D:\\VOICE\\" + kKorean, 1252),
              "D:\\VOICE\\" + kKorean.substr(0, 38));
    EXPECT_EQ(listed.WirePath("D:\\" + kPart1, 1252), "D:\\" + kStored);
}

TEST(ListedNames, ANewListingOfAFolderReplacesWhatWasKnownOfIt) {
    ListedNames listed;
    listed.Note("D:\\", {kKorean}, 1252);
    // 'D:' and 'D:\' mean the same folder, so this listing drops the Korean name. It is then cut
    // like a new one, to 38 bytes, since each byte is one character in 1252.
    listed.Note("D:", {"OTHER"}, 1252);

    EXPECT_EQ(listed.WirePath("D:\\" + kKorean, 1252), "D:\\" + kKorean.substr(0, 38));
}

}  // namespace
}  // namespace kemo
