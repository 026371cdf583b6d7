// SPDX-License-Identifier: MIT
#include <QApplication>

#include <gtest/gtest.h>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// What the offscreen platform says about the windows and menus it cannot really raise or grab
// means nothing to these tests.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    // Windows are drawn off screen, the same on every machine; test discovery runs this too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the emulated recorder on the simulated bus: a real one plugged into this machine
    // must not answer in its place.
    qputenv("KEMO_NO_USB", "1");
    g_defaultHandler = qInstallMessageHandler(QuietHandler);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KEMO"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
