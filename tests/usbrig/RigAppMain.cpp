// SPDX-License-Identifier: MIT
// The main of the window tests on the real USB path: off screen and in a home of their own
// like the other window suites, but with libusb on, since the recorder is the one the rig
// plugged into this process's USB port.
#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("KEMO_NO_USB");
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kemo-usbrig-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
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
