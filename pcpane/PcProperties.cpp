// SPDX-License-Identifier: MIT
#include "PcProperties.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrl>
#include <QVBoxLayout>

#include "app/texts/Texts.h"
#include "app/windows/SizeFormat.h"

namespace kemo::app {

namespace {

// The same string is the bus name of the service and the interface of the call below; the object
// path is its slash form.
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

// True means that a reply came back. No session bus, no owner of the name, an error reply or a
// timeout all give false, and ShowPcProperties then opens the window of this program.
bool AskFileManager(const QString& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The connection is tested before its interface is used. A name without an owner ends here, so
    // the call is not sent to a file manager that is not running.
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kFileManager).value()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManager, QStringLiteral("/org/freedesktop/FileManager1"), kFileManager,
        QStringLiteral("ShowItemProperties"));
    // The method takes a list of file URIs and a startup id, so the one path travels as a list of
    // one and the id stays empty.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // A short wait: the answer only says whether the file manager took the request.
    return bus.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

// Mode 0644 gives "rw-r--r--", then two spaces and owner:group.
QString PermissionText(const QFileInfo& info) {
    const QFile::Permissions p = info.permissions();
    const auto bit = [p](QFile::Permission flag, char letter) {
        return (p & flag) ? QLatin1Char(letter) : QLatin1Char('-');
    };
    // The Owner flags are the bits of the file itself; Qt's User flags would tell what the current
    // user may do.
    QString text;
    text += bit(QFile::ReadOwner, 'r');
    text += bit(QFile::WriteOwner, 'w');
    text += bit(QFile::ExeOwner, 'x');
    text += bit(QFile::ReadGroup, 'r');
    text += bit(QFile::WriteGroup, 'w');
    text += bit(QFile::ExeGroup, 'x');
    text += bit(QFile::ReadOther, 'r');
    text += bit(QFile::WriteOther, 'w');
    text += bit(QFile::ExeOther, 'x');
    return text + QStringLiteral("  ") + info.owner() + QLatin1Char(':') + info.group();
}

// An invalid time gives an empty text, so its row stays in the form with nothing beside the label.
QString DateText(const QDateTime& when) {
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd  HH:mm:ss")) : QString();
}

}  // namespace

// The call to the file manager can hold the caller for up to two seconds before the window opens;
// the window itself does not block.
void ShowPcProperties(QWidget* owner, const QString& path) {
    if (AskFileManager(path)) {
        return;
    }
    auto* dialog = new CPcPropertiesDlg(path, owner);  // deletes itself when closed
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// Cleaning drops a trailing slash, which would leave the file name empty: "/home/user/" becomes
// "/home/user" and is titled "user".
CPcPropertiesDlg::CPcPropertiesDlg(const QString& path, QWidget* parent)
    : QDialog(parent), m_path(QDir::cleanPath(path)), m_form(new QFormLayout) {
    const QFileInfo info(m_path);
    setWindowTitle(info.fileName() + QStringLiteral(" - ") + Text("PROPERTIES", "IDS_TITLE"));
    auto* layout = new QVBoxLayout(this);  // owned by this dialog
    // m_form was made without a parent; adding it here hands it to the dialog's layout.
    layout->addLayout(m_form);
    // The root has no file name, so "/" shows its path as the name.
    AddRow("IDS_NAME", info.fileName().isEmpty() ? m_path : info.fileName());
    // This test looks at the link itself, while isDir() and size() below follow it to its target.
    if (info.isSymLink()) {
        AddRow("IDS_LINK_TO", info.symLinkTarget());
    }
    AddRow("IDS_KIND", info.isDir() ? Text("FILE_ETC", "IDS_FILE_FOLDER")
                                    : QMimeDatabase().mimeTypeForFile(info).comment());
    AddRow("IDS_LOCATION", info.absolutePath());
    if (info.isDir()) {
        // Counts the direct entries, hidden and special ones included, without going into
        // subfolders.
        const qsizetype count =
            QDir(m_path)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                .size();
        AddRow("IDS_CONTAINS",
               QStringLiteral("%1 %2").arg(count).arg(Text("STATE WINDOW", "IDS_ITEM")));
    } else {
        // The size is held at zero or above before the cast, since a negative value would turn
        // into a huge unsigned one.
        AddRow("IDS_SIZE",
               FormatSize(static_cast<std::uint64_t>(std::max<qint64>(info.size(), 0))) +
                   QStringLiteral(" (") + QLocale().toString(info.size()) + QLatin1Char(')'));
    }
    AddRow("IDS_MODIFIED", DateText(info.lastModified()));
    AddRow("IDS_ACCESSED", DateText(info.lastRead()));
    // Not every file system records a creation time, so this row is left out when there is none.
    if (const QDateTime born = info.birthTime(); born.isValid()) {
        AddRow("IDS_CREATED", DateText(born));
    }
    AddRow("IDS_PERMISSIONS", PermissionText(info));
    auto* buttons = new QDialogButtonBox(this);  // owned by this dialog
    buttons->addButton(Text("BUTTON", "IDOK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// The key names both the translated label and the value widget. ValueOf finds the widget by that
// name, so a key should be used once per dialog.
void CPcPropertiesDlg::AddRow(const char* key, const QString& value) {
    auto* shown = new QLabel(value, this);  // owned by this dialog
    shown->setObjectName(QLatin1String(key));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_form->addRow(Text("PROPERTIES", key), shown);
}

// An absent row and a row with an empty value both come back as an empty string.
QString CPcPropertiesDlg::ValueOf(const char* key) const {
    const auto* shown = findChild<QLabel*>(QLatin1String(key));
    return shown != nullptr ? shown->text() : QString();
}

}  // namespace kemo::app
