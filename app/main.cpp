// SPDX-License-Identifier: MIT
#include <QApplication>

#include "ZLDApp.h"

// Sorts the command line into an emulated recorder and documents to open, then starts the
// application object, runs the event loop and shuts down. When InitInstance declines, the program
// ends with code 0 and ExitInstance is not called.
int main(int argc, char** argv) {
    // The pictures live in the library; name them so the linker keeps them.
    Q_INIT_RESOURCE(resources);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KEMO"));
    QApplication::setApplicationVersion(QStringLiteral(KEMO_VERSION_TEXT));

    kemo::app::StartOptions options;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        // As the last argument, without a value after it, this word is taken as a document.
        if (arguments[i] == QStringLiteral("--emulated") && i + 1 < arguments.size()) {
            options.emulatedRecorder = arguments[++i].toStdString();
        } else {
            options.documents << arguments[i];
        }
    }
    kemo::app::CZLDApp app;
    if (!app.InitInstance(options)) {
        return 0;
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
