// SPDX-License-Identifier: MIT
// DIR/recorder.ini over the defaults.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "RecorderTestHost.h"
#include "recorder/RecorderConfig.h"

namespace kemo::recorder::test {
namespace {

using RecorderConfigTest = RecorderTest;

// Checks how settings are read from recorder.ini and how a code page gets into that file.
// LoadRecorderConfig starts from the defaults and the caller's code page, then applies the values
// in the file that it can use. OpenRecorderConfig also writes the caller's code page into a file
// that has none, so later openers get that one whatever they pass. The tests write the file below
// m_root, load or open it, and compare the fields and, for opening, the exact text left on disk.
TEST_F(RecorderConfigTest, MissingFileGivesTheDefaultsAndTheCallersCodePage) {
    const RecorderConfig config = LoadRecorderConfig(m_root.Path(), 949);
    const RecorderConfig defaults;
    EXPECT_EQ(config.root, m_root.Path());
    EXPECT_EQ(config.codePage, 949);
    EXPECT_EQ(config.firmwareName, defaults.firmwareName);
    EXPECT_EQ(config.systemTotalBytes, defaults.systemTotalBytes);
    EXPECT_EQ(config.pendingBusyMs, defaults.pendingBusyMs);
}

TEST_F(RecorderConfigTest, FileSetsEveryKeyAndIgnoresValuesThatDoNotParse) {
    std::ofstream(m_root.Path() / "recorder.ini") << "[Firmware]\n"
                                                     "Name=Field Unit\n"
                                                     "FirstVersion=0x0203\n"
                                                     "SecondVersion=77\n"
                                                     "[Storage]\n"
                                                     "SystemTotalBytes=1000000\n"
                                                     "SdCardTotalBytes=banana\n"
                                                     "[Timing]\n"
                                                     "PendingBusyMs=5\n"
                                                     "ReceiveBufferBytes=0x2000\n"
                                                     "DrainBytesPerMs=300\n"
                                                     "[Text]\n"
                                                     "CodePage=932\n";
    // The stream above was a temporary, closed at the end of its statement, so the file is
    // complete here. The 1252 passed in must give way to the file's 932.
    const RecorderConfig config = LoadRecorderConfig(m_root.Path(), 1252);
    EXPECT_EQ(config.firmwareName, "Field Unit");
    EXPECT_EQ(config.firstVersion, 0x0203);
    EXPECT_EQ(config.secondVersion, 77);
    EXPECT_EQ(config.systemTotalBytes, 1000000u);
    // The value banana is no number, so this key alone falls back to its default while its
    // neighbours still apply.
    EXPECT_EQ(config.sdCardTotalBytes, RecorderConfig{}.sdCardTotalBytes);
    EXPECT_EQ(config.pendingBusyMs, 5u);
    EXPECT_EQ(config.receiveBufferBytes, 0x2000u);
    EXPECT_EQ(config.drainBytesPerMs, 300u);
    EXPECT_EQ(config.codePage, 932);
}

// 0x10000 is one more than 16 bits can hold, and the default version stays rather than a truncated
// 0. For the code page it is the caller's 1251 that stays.
TEST_F(RecorderConfigTest, UnknownCodePageOrOutOfRangeNumberKeepsWhatWasThere) {
    std::ofstream(m_root.Path() / "recorder.ini") << "[Text]\nCodePage=65001\n"
                                                     "[Firmware]\nFirstVersion=0x10000\n";
    const RecorderConfig config = LoadRecorderConfig(m_root.Path(), 1251);
    EXPECT_EQ(config.codePage, 1251);
    EXPECT_EQ(config.firstVersion, RecorderConfig{}.firstVersion);
}

struct BusCase {
    const char* ini;  // the recorder.ini, or nothing
    usb::BusSpeed expected;
};

class BusSpeedConfigTest : public RecorderConfigTest,
                           public ::testing::WithParamInterface<BusCase> {};

// A null ini writes no file at all, which tests the default for a missing file rather than for an
// empty one.
TEST_P(BusSpeedConfigTest, PortSpeedComesFromTheBusSectionAndDefaultsToHigh) {
    if (GetParam().ini != nullptr) {
        std::ofstream(m_root.Path() / "recorder.ini") << GetParam().ini;
    }
    EXPECT_EQ(LoadRecorderConfig(m_root.Path(), 1252).busSpeed, GetParam().expected)
        << (GetParam().ini ? GetParam().ini : "(no file)");
}

// Section, key and value match without regard to case and to blanks around them; a speed that is
// not known, such as super, gives High.
INSTANTIATE_TEST_SUITE_P(Values, BusSpeedConfigTest,
                         ::testing::Values(BusCase{nullptr, usb::BusSpeed::High},
                                           BusCase{"[Bus]\nSpeed=full\n", usb::BusSpeed::Full},
                                           BusCase{"[bus]\nspeed = FULL \n", usb::BusSpeed::Full},
                                           BusCase{"[Bus]\nSpeed=unlimited\n",
                                                   usb::BusSpeed::Unlimited},
                                           BusCase{"[Bus]\nSpeed=high\n", usb::BusSpeed::High},
                                           BusCase{"[Bus]\nSpeed=super\n", usb::BusSpeed::High}));

// Binary mode keeps line ends as they are, so the comparisons below are exact to the byte.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first open creates the file with its 949, and the second finds it there, so its own 1252 has
// no effect.
TEST_F(RecorderConfigTest, TheFirstOpenerGivesTheRecorderItsCodePageForGood) {
    const RecorderConfig created = OpenRecorderConfig(m_root.Path(), 949);
    const RecorderConfig reopened = OpenRecorderConfig(m_root.Path(), 1252);

    EXPECT_EQ(created.codePage, 949);
    EXPECT_EQ(reopened.codePage, 949);
    EXPECT_EQ(FileText(m_root.Path() / "recorder.ini"), "[Text]\nCodePage=949\n");
}

// The key goes directly under the existing [text] header, matched without regard to case, instead
// of into a second section. All other text stays as it was, down to the last line without a
// newline.
TEST_F(RecorderConfigTest, TheCodePageJoinsTheFileAsItStands) {
    std::ofstream(m_root.Path() / "recorder.ini") << "[Firmware]\nName=Unit\n[text]\n[Timing]\n"
                                                     "PendingBusyMs=5";
    const RecorderConfig config = OpenRecorderConfig(m_root.Path(), 932);

    EXPECT_EQ(config.codePage, 932);
    EXPECT_EQ(config.firmwareName, "Unit");
    EXPECT_EQ(FileText(m_root.Path() / "recorder.ini"),
              "[Firmware]\nName=Unit\n[text]\nCodePage=932\n[Timing]\nPendingBusyMs=5");
    // Opening again with another code page shows that the inserted line is really read back.
    EXPECT_EQ(OpenRecorderConfig(m_root.Path(), 1251).codePage, 932);
}

// The caller's 1251 applies to this configuration only. Since the key is present, though unusable,
// the file must stay byte for byte as it is.
TEST_F(RecorderConfigTest, AnUnknownCodePageInTheFileIsLeftForTheUserToMend) {
    std::ofstream(m_root.Path() / "recorder.ini") << "[Text]\nCodePage=65001\n";
    EXPECT_EQ(OpenRecorderConfig(m_root.Path(), 1251).codePage, 1251);
    EXPECT_EQ(FileText(m_root.Path() / "recorder.ini"), "[Text]\nCodePage=65001\n");
}

}  // namespace
}  // namespace kemo::recorder::test
