// SPDX-License-Identifier: MIT
// A batch that ends while the window is not active is told to the desktop's notification
// service; the service here is a fake on a bus of the test's own.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QVariantMap>
#include <QWidget>

#include <vector>

#include "DesktopHarness.h"
#include "app/desktop/DesktopNotifier.h"
#include "app/frame/MainFrame.h"

namespace kemo::app::test {

// Checks what the user is told when a transfer or an import ends, by letting the program talk to a
// fake notification service over a private D-Bus daemon. SetUp starts the daemon and opens two
// named connections to it, one owning the service name and one handed to the program. Calls to
// Notify end up in the fake's list, which the tests read through Shown, and ChooseAction sends a
// signal the other way. Both directions need a running event loop, so the tests wait with QTest
// instead of reading at once. One last test runs without any bus.
struct Notification {
    QString application;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// The class info sets the D-Bus interface name under which the slots are exported; without it Qt
// would derive a name from the class, and calls to the standard interface would find no method.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Kept in order of arrival, so entry 0 has id 1 and entry 1 has id 2.
    std::vector<Notification> shown;

public slots:
    // The parameter types make up the D-Bus signature a caller has to match, so the two unused
    // ones, the id to replace and the timeout, must stay.
    uint Notify(const QString& application, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        shown.push_back({application, icon, summary, body, actions, hints});
        // Taken after the push, so the first id is 1; the notification standard does not allow 0
        // as an id.
        return static_cast<uint>(shown.size());
    }
};

namespace {

// A bus daemon of this test's own, the fake service on one connection to it and the program's
// notifications sent over another.
class NotificationTest : public DesktopTest {
protected:
    void SetUp() override {
        // With --nofork the daemon stays the very process that QProcess started, so TearDown can
        // kill it; --print-address=1 writes its address to standard output, where it is read
        // below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted());
        // Data may arrive in pieces, so this goes on until a whole line is there; a failed wait
        // ends the test instead of looping on.
        while (!m_daemon.canReadLine()) {
            ASSERT_TRUE(m_daemon.waitForReadyRead()) << "the bus daemon says where it listens";
        }
        const QString address = QString::fromUtf8(m_daemon.readLine().trimmed());
        // The names keep the two connections apart within the process, so a message between them
        // really passes through the daemon.
        QDBusConnection service = QDBusConnection::connectToBus(address, kServiceConnection);
        ASSERT_TRUE(service.isConnected());
        // Claims the well-known name that notifications are addressed to; the daemon is private,
        // so no real desktop service can hold it already.
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                           &m_fake, QDBusConnection::ExportAllSlots));
        // Qt keeps the connection under its name after this temporary object is gone, until
        // disconnectFromBus is called.
        ASSERT_TRUE(QDBusConnection::connectToBus(address, kProgramConnection).isConnected());
        SetNotificationBusName(kProgramConnection);
    }

    // Undoes SetUp in reverse: the program lets go of the connection name before the connection
    // goes, and the daemon ends last.
    void TearDown() override {
        SetNotificationBusName(QString());
        QDBusConnection::disconnectFromBus(kProgramConnection);
        QDBusConnection::disconnectFromBus(kServiceConnection);
        m_daemon.kill();
        // Reaps the killed daemon, so that m_daemon is not destroyed while its process still runs.
        m_daemon.waitForFinished();
    }

    // Makes another window the active one, as when the user works elsewhere.
    void LookElsewhere() {
        m_elsewhere.show();
        m_elsewhere.activateWindow();
        // Activation is up to the window system and comes later, so a batch started before this
        // wait could still find KEMO's window active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_elsewhere));
    }

    // A PC file into an existing folder of the recorder's C:.
    void Download(const std::string& name, const std::string& folder = "VOICE") {
        // The 3000 bytes written here must agree with the size given to QueueTransfer below.
        WriteBytes(Root() / name, PatternBytes(3000, 7));
        ASSERT_TRUE(Frame().QueueTransfer(QString::fromStdString((Root() / name).string()),
                                          QString::fromStdString("C:\\" + folder + "\\" + name),
                                          3000));
        Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
        ASSERT_TRUE(RunScheduler());
        // The emulated recorder keeps its C: under recorder/C, so C:\VOICE\memo.wav is looked for
        // at recorder/C/VOICE/memo.wav.
        ASSERT_TRUE(fs::exists(Root() / "recorder" / "C" / folder / name));
    }

    std::vector<Notification>& Shown() { return m_fake.shown; }

    // The user chooses an action of notification id, as the desktop reports it.
    void ChooseAction(uint id, const QString& action) {
        QDBusMessage chosen = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        // The order and types matter: the signal carries an unsigned id and then the action's key,
        // not its label.
        chosen << id << action;
        // Looks up the service's existing connection by name, so the signal comes from the same
        // sender that answered Notify.
        ASSERT_TRUE(QDBusConnection(kServiceConnection).send(chosen));
    }

    const QString kServiceConnection = QStringLiteral("kemo-test-notification-service");
    const QString kProgramConnection = QStringLiteral("kemo-test-notification-program");
    QProcess m_daemon;
    FakeNotifications m_fake;
    QWidget m_elsewhere;
};

TEST_F(NotificationTest, ADownloadEndingBehindAnotherWindowIsTold) {
    fs::create_directories(Root() / "recorder" / "C" / "VOICE");
    ASSERT_NO_FATAL_FAILURE(Start(1042));
    ASSERT_NO_FATAL_FAILURE(LookElsewhere());

    ASSERT_NO_FATAL_FAILURE(Download("memo.wav"));

    // Waiting also runs the event loop, without which the fake's slot would not be called.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Shown().empty(); }));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].summary, QStringLiteral("녹음기로 다운로드를 마쳤습니다"));
    // The body names the target folder, not the file: one file sent to C:\VOICE\memo.wav gives
    // "C:\VOICE".
    EXPECT_EQ(Shown()[0].body, QStringLiteral("파일 1개 → C:\\VOICE"));
    EXPECT_EQ(Shown()[0].application, Frame().windowTitle());
    // Actions are a flat list of pairs, a key followed by its label. The key "open" is what comes
    // back in the signal, and only the label is translated.
    EXPECT_EQ(Shown()[0].actions,
              (QStringList{QStringLiteral("open"), QStringLiteral("KEMO 창 보기")}));

    // Its action brings KEMO's window, which shows the recorder, to the front.
    ASSERT_NO_FATAL_FAILURE(ChooseAction(1, QStringLiteral("open")));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame()));
}

TEST_F(NotificationTest, AnUploadIsToldWithThePcFolder) {
    WriteBytes(Root() / "recorder" / "C" / "memo.wav", PatternBytes(2000, 3));
    ASSERT_NO_FATAL_FAILURE(Start(1033));
    ASSERT_NO_FATAL_FAILURE(LookElsewhere());
    fs::create_directories(Root() / "pc");

    WriteBytes(Root() / "recorder" / "C" / "note.wav", PatternBytes(1500, 4));
    // Each size matches the bytes written for that file, 2000 for memo.wav and 1500 for note.wav.
    ASSERT_TRUE(Frame().QueueTransfer(QString::fromStdString((Root() / "pc" / "memo.wav").string()),
                                      QStringLiteral("C:\\memo.wav"), 2000));
    ASSERT_TRUE(Frame().QueueTransfer(QString::fromStdString((Root() / "pc" / "note.wav").string()),
                                      QStringLiteral("C:\\note.wav"), 1500));
    QStringList opened;
    // Records the folder instead of opening a file manager on the machine that runs the tests.
    SetFolderOpener([&opened](const QString& folder) { opened << folder; });
    Frame().StartUpload();
    ASSERT_TRUE(RunScheduler());

    ASSERT_TRUE(QTest::qWaitFor([this] { return !Shown().empty(); }));
    const QString pc = QString::fromStdString((Root() / "pc").string());
    EXPECT_EQ(Shown()[0].summary, QStringLiteral("Upload to the PC finished"));
    EXPECT_EQ(Shown()[0].body, QStringLiteral("2 files to ") + pc);
    EXPECT_EQ(Shown()[0].actions,
              (QStringList{QStringLiteral("open"), QStringLiteral("Open Folder")}));

    ASSERT_NO_FATAL_FAILURE(ChooseAction(1, QStringLiteral("open")));
    ASSERT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }));
    // The recording opener holds a reference to the local list, so it is replaced before that list
    // goes out of scope.
    SetFolderOpener([](const QString&) {});
    // Comparing the whole list also shows that the folder was opened once.
    EXPECT_EQ(opened, QStringList{pc});
}

// The batches go to different folders, so the body tells which of them a notification belongs to.
TEST_F(NotificationTest, NothingIsToldWhileTheWindowIsActive) {
    fs::create_directories(Root() / "recorder" / "C" / "A");
    fs::create_directories(Root() / "recorder" / "C" / "B");
    ASSERT_NO_FATAL_FAILURE(Start(1033));
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    ASSERT_NO_FATAL_FAILURE(Download("first.wav", "A"));
    // A second batch behind another window: the bus keeps the order, so once its notification
    // has come, one for the first batch would have come before it.
    ASSERT_NO_FATAL_FAILURE(LookElsewhere());
    ASSERT_NO_FATAL_FAILURE(Download("second.wav", "B"));

    ASSERT_TRUE(QTest::qWaitFor([this] { return !Shown().empty(); }));
    // One entry alone would not say which batch it came from; the check for C:\B below settles
    // that.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].body, QStringLiteral("1 file to C:\\B"));
}

TEST_F(NotificationTest, AnImportIsToldWithItsCountAndItsActionOpensTheFolder) {
    ASSERT_NO_FATAL_FAILURE(Start(1033));
    QStringList opened;
    SetFolderOpener([&opened](const QString& folder) { opened << folder; });
    const QString folder = QString::fromStdString((Root() / "Recordings").string());

    // Two calls with different counts and folders cover the plural and the singular wording, and
    // let the action below show that it finds its own folder.
    NotifyRecordingsImported(Frame(), 3, folder);
    NotifyRecordingsImported(Frame(), 1, QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Shown().size() == 2; }));
    EXPECT_EQ(Shown()[0].summary, QStringLiteral("3 new recordings imported"));
    EXPECT_EQ(Shown()[1].summary, QStringLiteral("1 new recording imported"));
    EXPECT_EQ(Shown()[0].body, folder);
    EXPECT_EQ(Shown()[0].actions,
              (QStringList{QStringLiteral("open"), QStringLiteral("Open Folder")}));

    // Id 1 is the first import, so "Recordings" must open and not "/elsewhere".
    ASSERT_NO_FATAL_FAILURE(ChooseAction(1, QStringLiteral("open")));
    ASSERT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }));
    SetFolderOpener([](const QString&) {});
    EXPECT_EQ(opened, QStringList{folder});
}

TEST_F(DesktopTest, WithoutABusABatchEndsAsItWould) {
    // No connection was ever opened under this name, so there is nothing to send a notification
    // over.
    SetNotificationBusName(QStringLiteral("kemo-test-no-such-connection"));
    fs::create_directories(Root() / "recorder" / "C");
    WriteBytes(Root() / "memo.wav", PatternBytes(1000, 5));
    ASSERT_NO_FATAL_FAILURE(Start(1033));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // With KEMO's window inactive the batch is one that would be announced, so the missing bus
    // really comes into play.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));

    ASSERT_TRUE(Frame().QueueTransfer(QString::fromStdString((Root() / "memo.wav").string()),
                                      QStringLiteral("C:\\memo.wav"), 1000));
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(RunScheduler());
    SetNotificationBusName(QString());

    EXPECT_TRUE(HoldsBytes(Root() / "recorder" / "C" / "memo.wav", PatternBytes(1000, 5)));
    // The operation has run to its end and the frame is idle again, not stuck on the notification.
    EXPECT_EQ(Frame().m_bIdle, 1);
}

}  // namespace
}  // namespace kemo::app::test

#include "NotificationTest.moc"
