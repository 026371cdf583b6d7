// SPDX-License-Identifier: MIT
// The one main of the window test suites: windows drawn off screen, the same on every
// machine (test discovery runs this too), only the emulated recorder, and a home of their own.
// Built with KEMO_TEST_MAIN_ON_USB=1 for the suite that runs under kemo-usb-rig: there libusb
// stays on, since the recorder is the one the rig plugged into this process's USB port.
#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// What the offscreen platform says about windows it cannot really raise, size or grab means
// nothing to these tests.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if constexpr (KEMO_TEST_MAIN_ON_USB) {
        qunsetenv("KEMO_NO_USB");
    } else {
        // A real recorder plugged into this machine must not answer in the emulated one's place.
        qputenv("KEMO_NO_USB", "1");
    }
    // Nor may a batch's notification reach the desktop of whoever runs the tests.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // The PC side starts in the home folder and the profile lives below it: the tests neither
    // list nor change the user's.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kemo-test-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    g_defaultHandler = qInstallMessageHandler(QuietHandler);
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("KEMO"));
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
