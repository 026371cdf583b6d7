// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QIcon>

#include <cstdio>

#include "StartCommandLine.h"
#include "ZLDApp.h"
#include "app/log/LogCategories.h"

namespace {

constexpr int kExitUsage = 2;

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Help and version print and end, as does a wrong line; true when the line did one of them.
bool Answered(const kemo::app::StartCommandLine& line, int& code) {
    using Action = kemo::app::StartCommandLine::Action;
    if (line.action == Action::Help || line.action == Action::Version) {
        Print(stdout, line.text);
        code = 0;
        return true;
    }
    if (line.action == Action::Error) {
        Print(stderr,
              QStringLiteral("KEMO: %1\nTry 'KEMO --help' for more information.\n").arg(line.text));
        code = kExitUsage;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures live in the library; name them so the linker keeps them.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("KEMO"));
    QApplication::setApplicationVersion(QStringLiteral(KEMO_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral(KEMO_APPLICATION_ID));

    // --help, --version and a wrong line answer before a display is needed, so they work from
    // any terminal.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) {
        rawArguments << QString::fromLocal8Bit(argv[i]);
    }
    int code = 0;
    if (Answered(kemo::app::ParseStartCommandLine(kemo::app::WithoutToolkitOptions(rawArguments)),
                 code)) {
        return code;
    }
    kemo::app::RouteLowerLayerLog();

    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KEMO_APPLICATION_ID),
                                                 QIcon(QStringLiteral(":/kemo/kemo.png"))));
    // Parsed again now that Qt has taken its own options (-platform, -style, ...) away.
    const kemo::app::StartCommandLine line =
        kemo::app::ParseStartCommandLine(QApplication::arguments());
    if (Answered(line, code)) {
        return code;
    }

    kemo::app::CZLDApp app;
    if (!app.InitInstance(line.options)) {
        if (app.StartError().isEmpty()) {
            return 0;  // another instance runs and has been asked to show its window
        }
        Print(stderr, QStringLiteral("KEMO: %1\n").arg(app.StartError()));
        return 1;
    }
    code = QApplication::exec();
    app.ExitInstance();
    return code;
}
