// SPDX-License-Identifier: MIT
#include "StartCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace kemo::app {

// Works out from the raw arguments what a start has to do, and leaves printing and ending to the
// caller. WithoutToolkitOptions drops the options meant for Qt, which QCommandLineParser would
// otherwise turn down as unknown; ParseStartCommandLine turns the remaining line into an action
// with its options or its text. The filter keeps the program name and plain words in their order:
// "KEMO -style fusion a.mp3" becomes "KEMO a.mp3".
QStringList WithoutToolkitOptions(const QStringList& arguments) {
    static const QStringList withValue = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("geometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("title"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("name"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
    };
    static const QStringList flags = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
        QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("qmljsdebugger"),
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Qt takes its options with one dash or two, and a value after '=' or as the next word.
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool valueAttached = equals >= 0;
        // Cuts an attached value off the name: in "style=fusion" the '=' is at 5, which leaves
        // "style".
        name.truncate(valueAttached ? equals : name.size());
        if (withValue.contains(name)) {
            // A value after '=' goes with its own word; otherwise the next word is skipped too. If
            // the option is the last word, the skip just ends the loop.
            i += valueAttached ? 0 : 1;
        } else if (!flags.contains(name)) {
            kept << argument;
        }
    }
    return kept;
}

// Errors are settled first, then help, then version, so "--help --version" gives the help. The
// options and documents are filled in for a plain run.
StartCommandLine ParseStartCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Moves files and folders between the PC and the KEMO recorder."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption emulated(
        QStringLiteral("emulated"),
        QStringLiteral("Work with the emulated recorder kept in <dir> (<dir>/C, <dir>/D)."),
        QStringLiteral("dir"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Write every call on the channel to the recorder into <file>."),
        QStringLiteral("file"));
    parser.addOption(emulated);
    parser.addOption(trace);
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Documents to add to the recent-file list."),
                                 QStringLiteral("[files...]"));

    StartCommandLine line;
    // parse() reports back where process() would print and end the program by itself, and it works
    // without an application object.
    if (!parser.parse(arguments)) {
        line.action = StartCommandLine::Action::Error;
        line.text = parser.errorText();
        return line;
    }
    if (parser.isSet(help)) {
        line.action = StartCommandLine::Action::Help;
        // Before the application exists Qt knows no program name to put in the usage line.
        line.text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                              QCoreApplication::applicationName());
        return line;
    }
    if (parser.isSet(version)) {
        line.action = StartCommandLine::Action::Version;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }
    for (const QCommandLineOption& option : {emulated, trace}) {
        // The parser itself accepts "--trace=" with nothing behind it; the empty value is caught
        // here, before it could become an empty path.
        if (parser.isSet(option) && parser.value(option).isEmpty()) {
            line.action = StartCommandLine::Action::Error;
            line.text = QStringLiteral("Option '--%1' needs a value.").arg(option.names().front());
            return line;
        }
    }
    // An option that was not given leaves its field unset, which InitInstance takes as no emulated
    // recorder or no trace.
    if (parser.isSet(emulated)) {
        line.options.emulatedRecorder = parser.value(emulated).toStdString();
    }
    if (parser.isSet(trace)) {
        line.options.traceFile = parser.value(trace).toStdString();
    }
    // The words that are neither options nor their values, without the program name.
    line.options.documents = parser.positionalArguments();
    return line;
}

}  // namespace kemo::app
