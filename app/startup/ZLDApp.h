// SPDX-License-Identifier: MIT
#pragma once

// The application object: chooses the language file, keeps the program to one instance,
// shows the loading window and builds the document, the main frame and its panes.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/frame/CommandRouter.h"
#include "app/texts/TextCatalog.h"

namespace kemo {
class ChannelTraceFile;
}
namespace kemo::recorder {
class AttachedRecorder;
}

namespace kemo::app {

class CLoadingWnd;
class CMaintenanceCommands;
class CMainFrame;
class CZLDDoc;
class QtTranslation;
class SingleInstance;

struct StartOptions {
    std::optional<std::filesystem::path> emulatedRecorder;  // --emulated DIR
    std::optional<std::filesystem::path> traceFile;         // --trace FILE
    QStringList documents;                                  // names given on the command line
    QString instanceName = QStringLiteral("ZLD102UniqClass");
    bool showLoadingWindow = true;
};

class CZLDApp : public CommandTarget {
public:
    // Chooses the language and resolves its file, as the application object's construction
    // does. languageId < 0: the system's.
    explicit CZLDApp(int languageId = -1);
    ~CZLDApp() override;
    CZLDApp(const CZLDApp&) = delete;
    CZLDApp& operator=(const CZLDApp&) = delete;

    void ChooseLanguage(int languageId);
    void ResolveLanguageFile();
    std::string LookupText(std::string_view section, std::string_view key) const;
    const TextCatalog& Catalog() const { return m_catalog; }

    // False ends the process: another instance runs (StartError() empty), or the program
    // cannot start (StartError() says why).
    bool InitInstance(const StartOptions& options);
    const QString& StartError() const { return m_startError; }
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CZLDDoc* Document() const { return m_doc.get(); }
    CommandRouter& Router() { return m_router; }
    QStringList RecentFiles() const;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    void AddRecentFile(const QString& name);
    // A second start asked for the window: bring it forward, out of the taskbar if need be.
    void RaiseMainWindow(const QString& activationToken);

    TextCatalog m_catalog;
    std::unique_ptr<QtTranslation> m_qtTranslation;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<recorder::AttachedRecorder> m_recorder;
    std::unique_ptr<ChannelTraceFile> m_trace;  // ends before the recorder, after the window
    QString m_startError;
    CommandRouter m_router;
    std::unique_ptr<CZLDDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CMaintenanceCommands> m_maintenance;
    QPointer<CLoadingWnd> m_loading;
};

}  // namespace kemo::app
