// SPDX-License-Identifier: MIT
// KEMO's command line, parsed and as a shell runs the program.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "DesktopHarness.h"
#include "app/startup/StartCommandLine.h"

namespace kemo::app::test {
namespace {

using Action = StartCommandLine::Action;

// Puts a program name in front, since the parser takes the whole argument list as main would get
// it; Parse({}) therefore hands over one word, not an empty list.
StartCommandLine Parse(const QStringList& arguments) {
    return ParseStartCommandLine(QStringList{QStringLiteral("KEMO")} + arguments);
}

// Covers both ways to give a value: "--emulated" takes the next word, "--trace=" carries its own.
// The two words left over become the documents, in the order given.
TEST(StartCommandLineTest, OptionsAndFilesReachTheStartOptions) {
    const StartCommandLine line = Parse({QStringLiteral("--emulated"), QStringLiteral("/r"),
                                         QStringLiteral("--trace=/t/trace.txt"),
                                         QStringLiteral("a.kemo"), QStringLiteral("b.kemo")});

    // Fatal, because the options are worth comparing only for a line that is to run; the parser's
    // text says why it was not.
    ASSERT_EQ(line.action, Action::Run) << line.text.toStdString();
    EXPECT_EQ(line.options.emulatedRecorder, fs::path("/r"));
    EXPECT_EQ(line.options.traceFile, fs::path("/t/trace.txt"));
    EXPECT_EQ(line.options.documents,
              QStringList({QStringLiteral("a.kemo"), QStringLiteral("b.kemo")}));
}

TEST(StartCommandLineTest, NoArgumentsRunsWithoutRecorderOrTrace) {
    const StartCommandLine line = Parse({});

    EXPECT_EQ(line.action, Action::Run);
    EXPECT_FALSE(line.options.emulatedRecorder);
    EXPECT_FALSE(line.options.traceFile);
    EXPECT_TRUE(line.options.documents.isEmpty());
}

// textPattern is a regular expression searched for anywhere in the text, so a case that means the
// whole text has to anchor it with ^ and $.
struct ParseCase {
    const char* label;
    QStringList arguments;
    Action action;
    const char* textPattern;
};

class StartCommandLineCaseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StartCommandLineCaseTest, AnswersWithItsText) {
    const StartCommandLine line = Parse(GetParam().arguments);

    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_TRUE(line.text.contains(QRegularExpression(QString::fromUtf8(GetParam().textPattern))))
        << line.text.toStdString();
}

// HelpAfterFiles shows that a file name earlier on the line does not keep -h from being answered.
// The Version pattern is anchored and allows no line break before the last one, so "KEMO x\n"
// matches and a further line of text would not. "--emulated=" is an error of its own: an empty
// value is not taken as a folder.
INSTANTIATE_TEST_SUITE_P(
    Lines, StartCommandLineCaseTest,
    ::testing::Values(
        ParseCase{"Help", {QStringLiteral("--help")}, Action::Help, "--trace <file>"},
        ParseCase{"HelpAfterFiles",
                  {QStringLiteral("a.kemo"), QStringLiteral("-h")},
                  Action::Help,
                  "--emulated <dir>"},
        ParseCase{"Version", {QStringLiteral("--version")}, Action::Version, "^KEMO [^\\n]*\\n$"},
        ParseCase{"UnknownOption", {QStringLiteral("--bogus")}, Action::Error, "bogus"},
        ParseCase{"TraceWithoutFile", {QStringLiteral("--trace")}, Action::Error, "trace"},
        ParseCase{"EmptyEmulatedFolder",
                  {QStringLiteral("--emulated=")},
                  Action::Error,
                  "'--emulated' needs a value"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// Both lists leave out the program name, which the test adds to each side; a filter that dropped
// or moved the first word would fail every case.
struct ToolkitCase {
    const char* label;
    QStringList arguments;
    QStringList kept;
};

class ToolkitOptionsTest : public ::testing::TestWithParam<ToolkitCase> {};

TEST_P(ToolkitOptionsTest, LeaveOnlyKemosOwnArguments) {
    EXPECT_EQ(WithoutToolkitOptions(QStringList{QStringLiteral("KEMO")} + GetParam().arguments),
              QStringList{QStringLiteral("KEMO")} + GetParam().kept);
}

// ValueAsNextWord goes from four words to two, as "-platform" takes "offscreen" with it. In Flags,
// "-reverse" has no value, so the "--help" behind it must survive; treating every toolkit option
// as a pair would swallow it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ToolkitOptionsTest,
    ::testing::Values(
        ToolkitCase{"None",
                    {QStringLiteral("--emulated"), QStringLiteral("/r"), QStringLiteral("a.kemo")},
                    {QStringLiteral("--emulated"), QStringLiteral("/r"), QStringLiteral("a.kemo")}},
        ToolkitCase{"ValueAsNextWord",
                    {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QStringLiteral("--trace"), QStringLiteral("t")},
                    {QStringLiteral("--trace"), QStringLiteral("t")}},
        ToolkitCase{"ValueAfterEqualsAndTwoDashes",
                    {QStringLiteral("--style=fusion"), QStringLiteral("-qwindowtitle=x"),
                     QStringLiteral("b.kemo")},
                    {QStringLiteral("b.kemo")}},
        ToolkitCase{"Flags",
                    {QStringLiteral("-reverse"), QStringLiteral("--help"),
                     QStringLiteral("-qmljsdebugger=port:1234")},
                    {QStringLiteral("--help")}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// An exitCode of -1 means the program did not start or did not finish in time, -2 that it crashed;
// neither can be mistaken for the 0, 1 or 2 the tests expect.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The installed program as a shell starts it, with a runtime folder of its own so that it never
// meets a KEMO the user runs.
ProgramRun RunProgram(const QStringList& arguments, const QString& platform,
                      const fs::path& runtime) {
    fs::create_directories(runtime);
    // A runtime folder has to belong to its owner alone, while create_directories leaves the mode
    // to the umask, often 0755.
    fs::permissions(runtime, fs::perms::owner_all);
    QProcess process;
    // Starts from this process's environment and replaces only three variables, so everything else
    // the test run has set reaches the program too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    environment.insert(QStringLiteral("KEMO_NO_USB"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KEMO_PROGRAM), arguments);
    ProgramRun run;
    // Also false when the program could not be started at all. After kill() the second wait lets
    // the process end before QProcess is destroyed; the run is returned with its defaults, -1 and
    // empty output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so an abort, such as Qt's when it finds
    // no platform, is turned into -2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A platform that does not exist: the program would abort if it tried to open a window.
const QString kNoDisplay = QStringLiteral("no-such-platform");

TEST_F(DesktopTest, HelpPrintsTheOptionsWithoutADisplay) {
    const ProgramRun run = RunProgram({QStringLiteral("--help")}, kNoDisplay, Root() / "rt");

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: KEMO [options] [files...]\n")))
        << run.out.toStdString();
    for (const char* option : {"--help", "--version", "--emulated <dir>", "--trace <file>"}) {
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
    }
}

TEST_F(DesktopTest, VersionPrintsOneLineWithoutADisplay) {
    const ProgramRun run = RunProgram({QStringLiteral("--version")}, kNoDisplay, Root() / "rt");

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Stricter than the parser's own Version case: the program's real output must be three dotted
    // numbers on a single line, with nothing before them.
    EXPECT_TRUE(
        run.out.contains(QRegularExpression(QStringLiteral("^KEMO \\d+\\.\\d+\\.\\d+\\n$"))))
        << run.out.toStdString();
}

// The platform is part of the case, so that the same wrong line can be tried with and without a
// usable display and must end alike.
struct WrongLineCase {
    const char* label;
    QStringList arguments;
    QString platform;
    const char* reason;
};

// DesktopTest lends only its temporary folder here. Start() is not called, so there is no program
// inside this process and Frame() must not be used.
class WrongLineTest : public DesktopTest, public ::testing::WithParamInterface<WrongLineCase> {};

// Judged before Qt opens a display: a terminal without one gets the reason, not an abort.
TEST_P(WrongLineTest, EndsWithStatusTwoAndTheReason) {
    const ProgramRun run = RunProgram(GetParam().arguments, GetParam().platform, Root() / "rt");

    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    // The complaint belongs on standard error alone; a script that reads the output gets nothing.
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("KEMO: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().reason))) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("Try 'KEMO --help' for more information.\n")));
}

// In the last case "-style" takes "fusion", while "--platform=xcb" and "-reverse" stand alone;
// with those gone only "--bogus" is left, and it must be the word complained about.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrongLineTest,
    ::testing::Values(
        WrongLineCase{"UnknownOption", {QStringLiteral("--bogus")}, kNoDisplay, "bogus"},
        WrongLineCase{"UnknownOptionOnADisplay",
                      {QStringLiteral("--bogus")},
                      QStringLiteral("offscreen"),
                      "bogus"},
        WrongLineCase{"TraceWithoutFile", {QStringLiteral("--trace")}, kNoDisplay, "trace"},
        WrongLineCase{
            "UnknownOptionAfterQtOptions",
            {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--platform=xcb"),
             QStringLiteral("-reverse"), QStringLiteral("--bogus")},
            kNoDisplay,
            "bogus"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(DesktopTest, QtOptionsDoNotHideTheVersionWithoutADisplay) {
    const ProgramRun run = RunProgram({QStringLiteral("-style"), QStringLiteral("fusion"),
                                       QStringLiteral("-reverse"), QStringLiteral("--version")},
                                      kNoDisplay, Root() / "rt");

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains(QRegularExpression(QStringLiteral("^KEMO \\d+\\.\\d+\\.\\d+\\n$"))))
        << run.out.toStdString();
}

// The folder "no" is never created, so the trace file cannot be opened. The line itself is well
// formed, hence status 1 and not the 2 of a wrong line, and the offscreen platform rules out a
// missing display as the cause.
TEST_F(DesktopTest, AnUnwritableTraceEndsWithStatusOneAndTheReason) {
    const ProgramRun run = RunProgram(
        {QStringLiteral("--emulated"), QString::fromStdString((Root() / "recorder").string()),
         QStringLiteral("--trace"), QString::fromStdString((Root() / "no" / "t.txt").string())},
        QStringLiteral("offscreen"), Root() / "rt");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write the trace file")))
        << run.err.toStdString();
}

}  // namespace
}  // namespace kemo::app::test
