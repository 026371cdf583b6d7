// SPDX-License-Identifier: MIT
// The about box: the program's version line and the recorder's firmware line.
#include <array>
#include <cstdint>
#include <cstring>

#include "DeviceBrowserHarness.h"
#include "app/frame/MainFrame.h"
#include "app/startup/ZLDApp.h"
#include "maintenance/AboutBox.h"

namespace kemo::app::test {
namespace {

// Checks the about text at two levels: BuildText is called directly with a version and a firmware
// block, or null, and then a CAboutDlg is built over a started program. InfoBlock makes the block
// for the direct calls, with four version bytes at offset 0, the name at offset 4 and zeros behind
// it, so a name must stay under 60 bytes to end in a zero inside the 64. The dialog tests set up
// the recorder before StartProgram and read the finished text back.
std::array<std::uint8_t, 64> InfoBlock(std::array<std::uint8_t, 4> versions, const char* name) {
    std::array<std::uint8_t, 64> block{};
    std::memcpy(block.data(), versions.data(), versions.size());
    std::memcpy(block.data() + 4, name, std::strlen(name));
    return block;
}

TEST(AboutTextTest, FirmwareLineShowsTheNameAndBothVersions) {
    // Each version pair is given minor number first: {2, 1} is shown as 1.2 and {4, 3} as 3.4.
    const auto block = InfoBlock({2, 1, 4, 3}, "KEMO Recorder");
    const QString text = CAboutDlg::BuildText({1, 0, 0, 105}, block.data());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ver 1.0.0.105 (Build : 2007-07-17)\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nFirmware : KEMO Recorder (1.2-3.4)\n\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Not Connected")));
}

TEST(AboutTextTest, WithoutRecorderTheVersionStillShows) {
    // A null block means no recorder, and the firmware line gives way to the not-connected line.
    const QString text = CAboutDlg::BuildText({1, 0, 0, 105}, nullptr);
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Ver 1.0.0.105 (Build : 2007-07-17)\n\nKEMO : Not Connected\n\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Firmware")));
}

class AboutVersionTest
    : public ::testing::TestWithParam<std::pair<std::array<std::uint16_t, 4>, const char*>> {};

TEST_P(AboutVersionTest, FourthNumberHasAtLeastTwoDigits) {
    const auto& [version, line] = GetParam();
    EXPECT_TRUE(CAboutDlg::BuildText(version, nullptr).startsWith(QString::fromUtf8(line)));
}

// The expected text runs on into " (Build", which pins the end of the fourth number: 5 is padded
// to 05 and 0 to 00, while 105 keeps its three digits.
INSTANTIATE_TEST_SUITE_P(
    Versions, AboutVersionTest,
    ::testing::Values(std::pair{std::array<std::uint16_t, 4>{1, 0, 0, 5}, "Ver 1.0.0.05 (Build"},
                      std::pair{std::array<std::uint16_t, 4>{2, 3, 4, 0}, "Ver 2.3.4.00 (Build"},
                      std::pair{std::array<std::uint16_t, 4>{1, 0, 0, 105},
                                "Ver 1.0.0.105 (Build"}));

using AboutBoxTest = DeviceBrowserTest;

TEST_F(AboutBoxTest, ShowsTheFirmwareTheRecorderReports) {
    // The high byte of each setting is the number before the dot, so 0x0506 is shown as 5.6 and
    // 0x0708 as 7.8.
    SetRecorderIni(
        "[Timing]\nPendingBusyMs=30\n[Firmware]\nName=Field Unit 9\nFirstVersion=0x0506\n"
        "SecondVersion=0x0708\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    CAboutDlg box(&Frame());

    EXPECT_TRUE(
        box.InfoText().contains(QStringLiteral("\n\nFirmware : Field Unit 9 (5.6-7.8)\n\n")))
        << box.InfoText().toStdString();
    EXPECT_EQ(box.ButtonText(), T("BUTTON", "IDOK"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("KEMO File Manager Infomation"));
}

TEST_F(AboutBoxTest, WithoutRecorderSaysNotConnected) {
    Start start;
    start.recorder = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));

    CAboutDlg box(&Frame());

    EXPECT_TRUE(box.InfoText().contains(QStringLiteral("\n\nKEMO : Not Connected\n\n")))
        << box.InfoText().toStdString();
    // The numbers are taken from the program itself, so a new version does not break this test;
    // the build date is a fixed text and would.
    const auto v = CAboutDlg::ProgramVersion();
    EXPECT_TRUE(box.InfoText().startsWith(
        QString::asprintf("Ver %d.%d.%d.%02d (Build : 2007-07-17)", v[0], v[1], v[2], v[3])));
}

}  // namespace
}  // namespace kemo::app::test
