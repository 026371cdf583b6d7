// SPDX-License-Identifier: MIT
// The whole program, off screen, on the real libusb path: this test program runs under
// kemo-usb-rig, which plugs the emulated recorder into a USB port that only this process sees
// and pulls the cable (SIGUSR1) or plugs it in again (SIGUSR2) when asked. Time is real here;
// every wait is bounded so that a failure cannot hang the suite.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/texts/TextCatalog.h"
#include "app/texts/Texts.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "link/DeviceLink.h"
#include "tests/app/common/TestSupport.h"

namespace kemo::app::test {
namespace {

// Far beyond the second an arrival or departure takes; only a failure waits this long.
constexpr int kBoundMs = 10000;

// Runs the whole window program against the emulated recorder and checks that plugging in and
// pulling out reach the tree, the list and the message boxes. SetUp empties the recorder's area,
// asks for the cable to be plugged in and prepares a work folder, in which StartProgram then
// builds the application. Commands go to the rig as signals, and results are read by polling the
// window with qWaitFor, which keeps Qt's event loop running meanwhile. TearDown destroys the
// application before it closes the shared device link.
class KemoOverUsbTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* rig = std::getenv("KEMO_USB_RIG_PID");
        const char* storage = std::getenv("KEMO_TEST_RECORDER_DIR");
        // The skip has to come before any signal is sent: m_rig is still 0 here, and kill with pid
        // 0 would signal this test's own process group.
        if (rig == nullptr || storage == nullptr) {
            GTEST_SKIP() << "runs under kemo-usb-rig with KEMO_TEST_RECORDER_DIR set";
        }
        m_rig = static_cast<pid_t>(std::atol(rig));
        m_areaC = fs::path(storage) / "C";
        std::error_code ignored;
        // Removal may fail quietly, for instance when there is no folder yet, but the creation
        // that follows throws on failure, so a test never starts without its area.
        fs::remove_all(m_areaC, ignored);
        fs::create_directories(m_areaC);
        Signal(SIGUSR2);  // plugged in, whatever the test before left

        fs::create_directories(m_folder.Path() / "work");
        fs::create_directories(PcFolder());
        // The catalog is named for language 1033, the id StartProgram passes, and lies in the
        // folder made current below. The stream is a temporary, so the file is flushed and closed
        // by the end of this statement.
        std::ofstream(m_folder.Path() / "work" / LanguageFileName(LanguageIndexForLanguageId(1033)),
                      std::ios::binary)
            << NamedCatalog();
        m_previousDirectory = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString((m_folder.Path() / "work").string())));
    }

    void TearDown() override {
        m_app.reset();
        // The link is reached through a global accessor and is not owned by m_app, so a transfer
        // or channel left open here could carry over into the next test.
        TheDeviceLink().EndTransfer();
        TheDeviceLink().channel().CloseChannel();
        // TearDown also runs after SetUp has skipped, and then no previous folder was noted.
        if (!m_previousDirectory.isEmpty()) {
            QDir::setCurrent(m_previousDirectory);
        }
    }

    void StartProgram() {
        m_app = std::make_unique<CZLDApp>(1033);
        StartOptions options;
        options.showLoadingWindow = false;
        // The process id keeps the instance name apart from that of another run going on at the
        // same time.
        options.instanceName = QStringLiteral("kemo-usbrig-test-%1").arg(::getpid());
        ASSERT_TRUE(m_app->InitInstance(options));
    }

    void Signal(int signal) const { ::kill(m_rig, signal); }

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CDeviceTreeCtrl& Tree() { return *Frame().DeviceTreeView()->Tree(); }
    CTmListView& List() { return *Frame().DeviceListView(); }
    QString Header() { return Frame().DeviceTreeView()->HeaderText(); }
    // The header is two catalog texts joined without a space, device name then state. For
    // IDS_CONNECTED that gives "KEMO ROOT/IDS_KEMO_DEVICEKEMO ROOT/IDS_CONNECTED".
    static QString Caption(const char* state) {
        return QStringLiteral("KEMO ROOT/IDS_KEMO_DEVICE") + QStringLiteral("KEMO ROOT/") +
               QString::fromLatin1(state);
    }
    bool ShowsRecorder() {
        return Tree().topLevelItemCount() == 2 && Header() == Caption("IDS_CONNECTED");
    }
    bool ShowsNoRecorder() {
        return Tree().topLevelItemCount() == 0 && List().ShownNames().empty() &&
               Header() == Caption("IDS_NOT_CONNECTED");
    }

    fs::path PcFolder() const { return m_folder.Path() / "pc"; }
    const fs::path& AreaC() const { return m_areaC; }

    BoxRecorder m_boxes;
    std::unique_ptr<CZLDApp> m_app;

private:
    pid_t m_rig = 0;
    fs::path m_areaC;
    TempFolder m_folder;
    QString m_previousDirectory;
};

TEST_F(KemoOverUsbTest, FollowsTheCableWhileIdle) {
    WriteBytes(AreaC() / "memo.txt", "hello");
    // An ASSERT inside StartProgram leaves that helper and not the test. This wrapper stops the
    // test as well, which would otherwise go on with a program that did not start.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRecorder(); }, kBoundMs))
        << Header().toStdString();
    EXPECT_EQ(List().ShownNames(), (std::vector<QString>{"memo.txt"}));

    Signal(SIGUSR1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsNoRecorder(); }, kBoundMs))
        << Header().toStdString();
    // With no transfer running, losing the recorder must show in the window without a message box.
    EXPECT_TRUE(m_boxes.Shown().empty());

    Signal(SIGUSR2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsRecorder(); }, kBoundMs))
        << Header().toStdString();
    EXPECT_EQ(List().ShownNames(), (std::vector<QString>{"memo.txt"}));
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(KemoOverUsbTest, DepartureDuringAnUploadEndsItWithItsMessage) {
    // Long enough that the cable is surely pulled before the upload could end.
    WriteBytes(AreaC() / "long.bin", PatternBytes(8'000'000, 5));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRecorder(); }, kBoundMs));
    m_app->Document()->SetPcPath(QString::fromStdString(PcFolder().string()));
    List().SelectByName(QStringLiteral("long.bin"));
    m_app->Router().SetActivePane(&List());
    ASSERT_TRUE(m_app->Router().Execute(cmd::kFileUpload));
    ASSERT_EQ(Frame().m_bIdle, 0);

    Signal(SIGUSR1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame().m_bIdle == 1; }, kBoundMs));
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    // The stack may hear of the departure only after the step that met it.
    const QString said = m_boxes.Shown()[0].text;
    EXPECT_TRUE(said == TextOf("IDS_MSG_RECORDER_PULLED") ||
                said == TextOf("IDS_MSG_NOTFILEUPLOAD"))
        << said.toStdString();
    EXPECT_TRUE(EntryNames(PcFolder()).empty()) << "no partial file on the PC";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsNoRecorder(); }, kBoundMs))
        << "the departure noted during the upload is followed once it has ended";
    EXPECT_EQ(m_boxes.Shown().size(), 1u);
}

}  // namespace
}  // namespace kemo::app::test
