// SPDX-License-Identifier: MIT
// One instance per user: the marker lives in the user's runtime folder, and a second start
// brings the running window forward before it ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include "DesktopHarness.h"
#include "app/frame/MainFrame.h"
#include "app/startup/SingleInstance.h"

namespace kemo::app::test {
namespace {

// XDG_RUNTIME_DIR while alive.
class ScopedRuntimeFolder {
public:
    // Both members are read in the initialiser list, before the body overwrites the variable.
    explicit ScopedRuntimeFolder(const fs::path& folder)
        : m_previous(qgetenv("XDG_RUNTIME_DIR")),
          m_hadOne(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        // The folder must exist before its mode can be changed, and both come before the variable
        // points Qt to it.
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);  // Qt takes only a folder that is the user's alone
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
    }
    // A variable that was not set is removed, not set to an empty value, since code that checks
    // for its presence would see a difference.
    ~ScopedRuntimeFolder() {
        if (m_hadOne) {
            qputenv("XDG_RUNTIME_DIR", m_previous);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }
    // A copy would restore the environment a second time, possibly while another object still
    // relies on it.
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

private:
    QByteArray m_previous;
    // Needed because qgetenv returns an empty array both for an unset variable and for an empty
    // one.
    bool m_hadOne;
};

TEST_F(DesktopTest, TheMarkerIsASocketInTheUsersRuntimeFolder) {
    // Declared before the instance, so it is destroyed after it and the runtime folder stays in
    // force while the marker exists.
    const ScopedRuntimeFolder runtime(Root() / "runtime");
    SingleInstance first(QStringLiteral("KemoMarkerTest"));

    ASSERT_TRUE(first.Claim());

    const QString expected =
        QString::fromStdString((Root() / "runtime" / "KemoMarkerTest").string());
    EXPECT_EQ(first.ServerName(), expected);
    struct stat status {};
    ASSERT_EQ(::stat(expected.toLocal8Bit().constData(), &status), 0) << "the marker is there";
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // A temporary instance plays the second start; the other name on the next line shows that the
    // answer depends on the marker and not just on the folder.
    EXPECT_TRUE(SingleInstance(QStringLiteral("KemoMarkerTest")).AnotherIsRunning());
    EXPECT_FALSE(SingleInstance(QStringLiteral("KemoOtherMarker")).AnotherIsRunning());
}

TEST_F(DesktopTest, AMarkerLeftByACrashedProgramIsTakenOver) {
    const ScopedRuntimeFolder runtime(Root() / "runtime");
    {
        // The inner scope ends this instance before the leftover file is written by hand under the
        // same name.
        SingleInstance crashed(QStringLiteral("KemoStaleMarker"));
        ASSERT_TRUE(crashed.Claim());
    }
    // What a killed process leaves: the socket file, nobody listening.
    WriteBytes(Root() / "runtime" / "KemoStaleMarker", "");
    SingleInstance next(QStringLiteral("KemoStaleMarker"));

    // A file alone does not count as a running program; somebody has to answer on it.
    EXPECT_FALSE(next.AnotherIsRunning());
    EXPECT_TRUE(next.Claim());
    // After the takeover the marker is live again, so a further start does find the program.
    EXPECT_TRUE(SingleInstance(QStringLiteral("KemoStaleMarker")).AnotherIsRunning());
}

TEST_F(DesktopTest, ASecondStartHandsOverItsActivationToken) {
    const ScopedRuntimeFolder runtime(Root() / "runtime");
    SingleInstance first(QStringLiteral("KemoTokenTest"));
    ASSERT_TRUE(first.Claim());
    QStringList tokens;
    first.SetActivationHandler([&tokens](const QString& token) { tokens << token; });

    qputenv("XDG_ACTIVATION_TOKEN", "token-of-the-second-start");
    // The token has to be picked up during this call, because the variable is removed right after
    // it.
    EXPECT_TRUE(SingleInstance(QStringLiteral("KemoTokenTest")).AnotherIsRunning());
    qunsetenv("XDG_ACTIVATION_TOKEN");

    // The first instance hears of the token through its event loop, which this wait keeps running.
    EXPECT_TRUE(QTest::qWaitFor([&tokens] { return !tokens.isEmpty(); }));
    EXPECT_EQ(tokens, QStringList{QStringLiteral("token-of-the-second-start")});
}

TEST_F(DesktopTest, ASecondStartBringsTheMinimisedWindowBackAndEnds) {
    ASSERT_NO_FATAL_FAILURE(Start(1033));
    Frame().showMinimized();
    // Minimising is carried out by the window system; without this wait the later check could pass
    // before the window was ever minimised.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Frame().isMinimized(); }));

    const std::unique_ptr<CZLDApp> second = MakeApp(1033);
    // False with an empty error means a quiet end: the second program leaves without a message and
    // without having built a frame.
    EXPECT_FALSE(second->InitInstance(TestOptions()));
    EXPECT_TRUE(second->StartError().isEmpty()) << "no complaint";
    EXPECT_EQ(second->MainFrame(), nullptr);

    // The running window reacts in its own event loop, so its return is waited for and not read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Frame().isMinimized(); }));
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &Frame(); }))
        << "and active";
}

}  // namespace
}  // namespace kemo::app::test
