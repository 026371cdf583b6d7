// SPDX-License-Identifier: MIT
#include "ZLDApp.h"

#include <QDir>

#include "ClipboardCommands.h"
#include "DropCommands.h"
#include "QtTranslation.h"
#include "SingleInstance.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/paths/ProgramProfile.h"
#include "app/frame/RecorderWatcher.h"
#include "app/frame/ZLDDoc.h"
#include "app/log/LogCategories.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/Texts.h"
#include "app/windows/LoadingWnd.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "link/ChannelTrace.h"
#include "link/DeviceText.h"
#include "maintenance/AboutBox.h"
#include "maintenance/MaintenanceCommands.h"
#include "pcpane/PcFolderWatcher.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"
#include "platform/RecorderMounts.h"
#include "platform/SystemLanguage.h"
#include "platform/stack/DeviceRuntime.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::app {

namespace {

// Brings KEMO up and takes it down again. The constructor settles the language, the text catalog
// and the code page of the recorder's names; InitInstance then looks for a running instance, opens
// the trace, prepares the recorder and builds document, frame and panes, in an order the later
// steps rely on. It returns false to end the start, with m_startError set if the cause is an error
// and not a second start. ExitInstance, which the destructor calls too, releases the objects with
// the users ahead of what they use. The recent files live in the program profile, not in a member.
constexpr int kRecentFiles = 4;

// The four panes in the frame's rows, PC above, recorder below; each window owns its children.
void CreatePanes(CMainFrame& frame, CZLDDoc& doc) {
    auto* pcTree = new CZLDView(frame, doc, frame.PcRow());
    auto* pcList = new CPcListView(frame, doc, frame.PcRow());
    auto* deviceTree = new CTSQView(frame, doc, frame.DeviceRow());
    auto* deviceList = new CTmListView(frame, doc, frame.DeviceRow());
    frame.AttachPanes(pcTree, pcList, deviceTree, deviceList);
    // Finds the panes through the frame, so they have to be attached by now.
    WireDragAndDrop(frame);
    WireClipboard(frame);
    new CPcFolderWatcher(frame, *pcTree, *pcList);  // owned by the frame
}

}  // namespace

CZLDApp::CZLDApp(int languageId) {
    // A negative id asks for the system's language.
    const int language = languageId < 0 ? platform::SystemDefaultLangId() : languageId;
    ChooseLanguage(language);
    ResolveLanguageFile();
    SetCatalog(&m_catalog);
    // Goes by the file that was found, so it has to follow ResolveLanguageFile.
    m_qtTranslation = std::make_unique<QtTranslation>(m_catalog.Path());
    // The recorder's names travel in the code page of the chosen language.
    SetWireCodePage(CodePageForLanguage(language));
}

CZLDApp::~CZLDApp() {
    ExitInstance();
    // Comes after ExitInstance, as windows may still look up texts while they are being closed.
    SetCatalog(nullptr);
}

void CZLDApp::ChooseLanguage(int languageId) {
    m_catalog.ChooseLanguage(languageId);
}

void CZLDApp::ResolveLanguageFile() {
    m_catalog.ResolveLanguageFile(QDir::currentPath().toStdString(), ProgramFolder().toStdString());
}

std::string CZLDApp::LookupText(std::string_view section, std::string_view key) const {
    return m_catalog.LookupText(section, key);
}

bool CZLDApp::InitInstance(const StartOptions& options) {
    m_instance = std::make_unique<SingleInstance>(options.instanceName);
    // The call has also asked the other instance to show its window, so this start ends without an
    // error text.
    if (m_instance->AnotherIsRunning()) {
        return false;
    }
    // Opened only now, so that a second start never empties the trace of the first.
    if (options.traceFile) {
        m_trace = ChannelTraceFile::Open(*options.traceFile);
        if (!m_trace) {
            m_startError = QStringLiteral("%1: cannot write the trace file")
                               .arg(QString::fromStdString(options.traceFile->string()));
            return false;
        }
    }
    if (options.showLoadingWindow) {
        m_loading = new CLoadingWnd();  // deletes itself when its time is up
        m_loading->show();
    }
    m_instance->Claim();

    for (const QString& name : options.documents) {
        // Each name goes to the front, so for "a b" the list begins with b, then a.
        AddRecentFile(name);
    }

    // The device stack comes up before the first request; an emulated recorder plugs in now.
    // A mount of a plugged-in recorder can be this program's only when it looks at the USB ports.
    stack::DeviceRuntime& runtime = stack::DeviceRuntime::Instance();
    if (options.emulatedRecorder || runtime.WatchesRealUsb()) {
        SetRecorderMountSource(platform::RecorderMountSource(
            options.emulatedRecorder ? std::optional(options.emulatedRecorder->string())
                                     : std::nullopt));
    } else {
        SetRecorderMountSource(std::string());
    }
    if (options.emulatedRecorder) {
        // The folder must be there: a mistyped one is refused, not made.
        std::error_code error;
        // With the error code passed in, a path that cannot be examined gives false instead of an
        // exception, and ends in the message below.
        if (!std::filesystem::is_directory(*options.emulatedRecorder, error)) {
            m_startError = QStringLiteral("%1: no such folder")
                               .arg(QString::fromStdString(options.emulatedRecorder->string()));
            return false;
        }
        qCDebug(UiLog).noquote() << "emulated recorder in"
                                 << QString::fromStdString(options.emulatedRecorder->string());
        // Unlike the folder itself, its C subfolder is made when it is absent.
        std::filesystem::create_directories(*options.emulatedRecorder / "C", error);
        std::string problem;
        // Uses the code page set in the constructor, and comes before the panes so that their
        // first update can find the recorder.
        m_recorder = std::make_unique<recorder::AttachedRecorder>(
            recorder::OpenRecorderConfig(*options.emulatedRecorder, WireCodePage(), &problem));
        // A problem with the configuration is logged and does not stop the start.
        if (!problem.empty()) {
            qCWarning(UiLog).noquote() << QString::fromStdString(problem);
        }
    }

    m_doc = std::make_unique<CZLDDoc>();
    m_frame = std::make_unique<CMainFrame>(*m_doc, m_router);
    CreatePanes(*m_frame, *m_doc);
    m_maintenance = std::make_unique<CMaintenanceCommands>(*m_doc);
    // The document gets a plain pointer; m_maintenance stays the owner.
    m_doc->SetMaintenanceCommands(m_maintenance.get());
    m_router.SetChain({m_doc.get(), m_frame.get(), this});
    m_frame->show();
    // Set once there is a window to raise; SingleInstance drops a request it reads before this.
    m_instance->SetActivationHandler([this](const QString& token) { RaiseMainWindow(token); });
    m_frame->PcTreeView()->RunFirstUpdate();
    m_frame->DeviceTreeView()->RunFirstUpdate();
    m_router.UpdateAll();
    return true;
}

// The frame and the maintenance commands were built on a reference to the document, so they go
// before it. The trace and the recorder outlast all three, and the instance marker is given up
// last, when the rest is closed. Resetting an empty pointer does nothing, so a second call, as
// from the destructor, does no harm.
int CZLDApp::ExitInstance() {
    m_frame.reset();
    m_maintenance.reset();
    m_doc.reset();
    m_trace.reset();
    m_recorder.reset();
    m_instance.reset();
    return 0;
}

void CZLDApp::RaiseMainWindow(const QString& activationToken) {
    if (!m_frame) {
        return;
    }
    if (!activationToken.isEmpty()) {
        // The desktop lets a window take the focus only with the launcher's token.
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    }
    // Clears the minimized bit alone, so a window that was maximized before comes back maximized.
    m_frame->setWindowState(m_frame->windowState() & ~Qt::WindowMinimized);
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
}

// Empty or absent entries are skipped, so gaps in the profile close up: File1 and File3 come back
// as two neighbours.
QStringList CZLDApp::RecentFiles() const {
    QSettings profile = ProgramProfile();
    QStringList files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString file =
            profile.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!file.isEmpty()) {
            files << file;
        }
    }
    return files;
}

// A name already listed moves to the front instead of appearing twice. With a, b, c, d stored,
// adding c gives c, a, b, d; adding e gives e, a, b, c.
void CZLDApp::AddRecentFile(const QString& name) {
    QStringList files = RecentFiles();
    files.removeAll(name);
    files.prepend(name);
    while (files.size() > kRecentFiles) {
        files.removeLast();
    }
    QSettings profile = ProgramProfile();
    for (int i = 0; i < kRecentFiles; ++i) {
        const QString key = QStringLiteral("Recent File List/File%1").arg(i + 1);
        if (i < files.size()) {
            profile.setValue(key, files[i]);
        } else {
            // Clears slots past the end of the list. With a in File1 and b in File4, adding c
            // writes c, a, b to the first three; b left in File4 would then be listed twice.
            profile.remove(key);
        }
    }
}

// True means the command was taken; About is the one command handled here.
bool CZLDApp::OnCommand(int id) {
    if (id == cmd::kAbout) {
        RunAboutBox(m_frame.get());
        return true;
    }
    return false;
}

// About is enabled whatever the state of the recorder or the panes.
bool CZLDApp::OnUpdateCommand(int id, CommandState& state) {
    if (id == cmd::kAbout) {
        state.enabled = true;
        return true;
    }
    return false;
}

}  // namespace kemo::app
