// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QIcon>

#include <cstdio>

#include "StartCommandLine.h"
#include "ZLDApp.h"

namespace {

constexpr int kExitUsage = 2;

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Help and version print and end; true when the line asked for one of them.
bool PrintedInformation(const kemo::app::StartCommandLine& line) {
    using Action = kemo::app::StartCommandLine::Action;
    if (line.action != Action::Help && line.action != Action::Version) {
        return false;
    }
    Print(stdout, line.text);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures live in the library; name them so the linker keeps them.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("KEMO"));
    QApplication::setApplicationVersion(QStringLiteral(KEMO_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral(KEMO_APPLICATION_ID));

    // --help and --version answer before a display is needed, so they work from any terminal.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) {
        rawArguments << QString::fromLocal8Bit(argv[i]);
    }
    if (PrintedInformation(kemo::app::ParseStartCommandLine(rawArguments))) {
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KEMO_APPLICATION_ID),
                                                 QIcon(QStringLiteral(":/kemo/kemo.png"))));
    // Parsed again now that Qt has taken its own options (-platform, -style, ...) away.
    const kemo::app::StartCommandLine line =
        kemo::app::ParseStartCommandLine(QApplication::arguments());
    if (PrintedInformation(line)) {
        return 0;
    }
    if (line.action == kemo::app::StartCommandLine::Action::Error) {
        Print(stderr,
              QStringLiteral("KEMO: %1\nTry 'KEMO --help' for more information.\n").arg(line.text));
        return kExitUsage;
    }

    kemo::app::CZLDApp app;
    if (!app.InitInstance(line.options)) {
        if (app.StartError().isEmpty()) {
            return 0;  // another instance runs and has been asked to show its window
        }
        Print(stderr, QStringLiteral("KEMO: %1\n").arg(app.StartError()));
        return 1;
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
