// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform says this for every window with a fixed or minimum size.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QStringLiteral("This plugin does not support propagateSizeHints()")) {
        return;
    }
    g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The PC side starts in the home folder and the profile lives below it: give the tests a
    // home of their own so they neither list nor change the user's.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kemo-shell-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    g_defaultHandler = qInstallMessageHandler(QuietHandler);
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
