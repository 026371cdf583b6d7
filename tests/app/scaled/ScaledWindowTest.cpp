// SPDX-License-Identifier: MIT
// At a scale factor of 2 the window fits the screen it opens on. Its own program: the scale
// factor and the screens are fixed before the application starts.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/frame/MainFrame.h"
#include "app/startup/ZLDApp.h"
#include "platform/Clock.h"
#include "tests/app/common/TestSupport.h"

namespace kemo::app::test {
namespace {

// Starts the whole program on one of two virtual screens and checks that its main window lies
// fully inside that screen. main() writes the screen layout to a file and sets the environment,
// and only then creates the QApplication, which reads both. Each test finds its screen by name,
// puts the pointer on it, starts the program and measures the window. ScreenNamed() returns null
// for a name the layout does not hold.
QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

class ScaledWindowTest : public ::testing::TestWithParam<const char*> {
protected:
    // The recorder folder and the language file must be in place before InitInstance() runs, which
    // the test calls from inside this folder.
    ScaledWindowTest() {
        fs::create_directories(m_root.Path() / "recorder" / "C");
        WriteBytes(m_root.Path() / "KEMO_def.txt",
                   ReadBytes(fs::path(KEMO_TEST_LANG_DIR) / "KEMO_def.txt"));
    }

    TempFolder m_root;
    platform::ScopedVirtualClock m_clock;
};

TEST_P(ScaledWindowTest, WindowFitsTheScreenUnderThePointer) {
    QScreen* screen = ScreenNamed(QString::fromLatin1(GetParam()));
    ASSERT_NE(screen, nullptr);
    // The layout file gives a ratio of 1, so 2.0 shows that QT_SCALE_FACTOR took effect. Without
    // it the screens would be twice as wide and high, and the fit would prove little.
    ASSERT_EQ(screen->devicePixelRatio(), 2.0);
    // The pointer has to be there before the program starts, since the window opens on the screen
    // under it.
    QCursor::setPos(screen->geometry().center());
    // Declared before the program object, so it is destroyed after it and the old working
    // directory returns last.
    const ScopedWorkingDirectory workingDirectory(m_root.Path());
    CZLDApp app(1033);
    StartOptions options;
    options.showLoadingWindow = false;
    // Process number and screen name keep the instance name distinct between runs and between the
    // two screens.
    options.instanceName = QStringLiteral("KemoScaledTest-%1-%2").arg(::getpid()).arg(GetParam());
    options.emulatedRecorder = m_root.Path() / "recorder";
    ASSERT_TRUE(app.InitInstance(options));
    CMainFrame& frame = *app.MainFrame();
    QApplication::processEvents();

    // Qt measures in scaled units here: 1920 x 1080 pixels at 2 are 960 x 540, and 1366 x 768 are
    // 683 x 384.
    const QRect available = screen->availableGeometry();
    EXPECT_EQ(frame.screen(), screen);
    EXPECT_TRUE(available.contains(frame.frameGeometry()))
        << "window " << frame.frameGeometry().width() << "x" << frame.frameGeometry().height()
        << "+" << frame.frameGeometry().x() << "+" << frame.frameGeometry().y() << " on "
        << available.width() << "x" << available.height() << "+" << available.x() << "+"
        << available.y();
    // A layout whose minimum exceeds the screen could not be shrunk to fit, whatever size the
    // window opens with.
    EXPECT_LE(frame.minimumSizeHint().width(), available.width());
    EXPECT_LE(frame.minimumSizeHint().height(), available.height());
}

// 1920 x 1080 and 1366 x 768 pixels, both at twice the scale.
INSTANTIATE_TEST_SUITE_P(Screens, ScaledWindowTest, ::testing::Values("wide", "laptop"),
                         [](const auto& testCase) { return std::string(testCase.param); });

}  // namespace
}  // namespace kemo::app::test

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path home =
        fs::temp_directory_path() / ("kemo-scaled-test-" + std::to_string(::getpid()));
    fs::create_directories(home);
    const fs::path screens = home / "screens.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete before Qt
    // reads it.
    std::ofstream(screens) << R"({"windowFrameMargins": false, "screens": [
        {"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "laptop", "x": 1920, "y": 0, "width": 1366, "height": 768,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM",
            QByteArray::fromStdString("offscreen:configfile=" + screens.string()));
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("KEMO_NO_USB", "1");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // Set besides HOME, because a value inherited from the user's session would take precedence
    // over HOME/.config.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    int status = 0;
    {
        // The inner block destroys the application before its home folder is removed.
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    // With an error code the call does not throw, so a failed removal cannot change the test
    // result.
    fs::remove_all(home, ignored);
    return status;
}
