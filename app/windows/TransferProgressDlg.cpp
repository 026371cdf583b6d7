// SPDX-License-Identifier: MIT
#include "TransferProgressDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Accessibility.h"
#include "SizeFormat.h"
#include "StripAnimation.h"
#include "TextShortening.h"
#include "WindowFont.h"
#include "WindowPlacement.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/Texts.h"
#include "platform/Clock.h"

namespace kemo::app {
namespace {

// Shows the progress of a batch of file transfers; for other directions the rows and the read-out
// stay empty. UpdateProgress() feeds m_done to m_rate and redraws the percentage, the bar and the
// read-out, while SetPaths(), SetFileNumber() and SetFileSize() describe the current file.
// Cancelling does not close the window: reject() leads to RequestStop(), which records the wish
// and shows a note timed by the same rate. SetFileSize() takes the bytes done so far as the file's
// start, so it belongs before any of that file's bytes are counted.
constexpr int kPathBytes = 45;
// The bar counts thousandths, so it moves in steps ten times finer than the percentage text.
constexpr int kBarMaximum = 1000;
constexpr QSize kAnimationFrame(272, 64);
constexpr int kAnimationIntervalMs = 60;
constexpr int kLabelMinWidth = 70;
constexpr int kPathMinWidth = 300;

// Decides whether paths, progress and read-out are handled at all; a firmware update gets a title
// and the animation, but its bar stays at 0.
bool IsTransfer(int direction) {
    return direction == CTransferProgressDlg::Download || direction == CTransferProgressDlg::Upload;
}

const char* StatusTitleKey(int direction) {
    switch (direction) {
        case CTransferProgressDlg::Download:
            return "IDS_FILE_DOWNLOAD";
        case CTransferProgressDlg::Upload:
            return "IDS_FILE_UPLOAD";
        case CTransferProgressDlg::FirmwareUpdate:
            return "IDS_FIRMWARE_UPDATE";
        default:
            // The constructor turns null into an empty title.
            return nullptr;
    }
}

// done * scale / total without overflowing for any 64-bit byte count.
std::uint64_t Scaled(std::uint64_t done, std::uint64_t total, std::uint64_t scale) {
    // The product needs 128 bits: with a scale of 1000 it would leave 64 bits from about 18
    // petabytes on. The division truncates, so 2 of 3 at scale 100 gives 66. total must not be 0,
    // which UpdateProgress() makes sure of before it calls.
    const unsigned __int128 product = static_cast<unsigned __int128>(done) * scale;
    return static_cast<std::uint64_t>(product / total);
}

// "0:07", "12:30", "1:02:03".
QString FormatDuration(std::uint64_t seconds) {
    const std::uint64_t hours = seconds / 3600;
    // Whole minutes with the full hours taken out: 3723 / 60 is 62, and 62 % 60 leaves 2.
    const std::uint64_t minutes = seconds / 60 % 60;
    const QString tail = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0) {
        return QStringLiteral("%1:%2:").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')) + tail;
    }
    return QStringLiteral("%1:").arg(minutes) + tail;
}

// A catalog text with its %1 and %2 filled in; a text without them stays as it is.
QString Filled(const char* key, const QString& first, const QString& second = QString()) {
    QString text = Text("ETC", key);
    text.replace(QLatin1String("%1"), first);
    text.replace(QLatin1String("%2"), second);
    return text;
}

QLabel* MakeLine(QWidget* parent, const QString& objectName) {
    auto* line = new QLabel(parent);
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);  // paths may hold '<' and '&'
    line->setFont(SmallWindowFont());
    return line;
}

}  // namespace

// Plain pointers into the dialog's widget tree. Qt's parent ownership deletes the widgets, so this
// struct must not.
struct CTransferProgressDlg::Controls {
    StripAnimation* animation = nullptr;
    QLabel* firstLabel = nullptr;
    QLabel* secondLabel = nullptr;
    QLabel* firstPath = nullptr;
    QLabel* secondPath = nullptr;
    QLabel* percent = nullptr;
    QLabel* fileLine = nullptr;
    QLabel* bytesLine = nullptr;
    QLabel* speedLine = nullptr;
    QLabel* timeLeftLine = nullptr;
    QLabel* cancelNote = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
};

CTransferProgressDlg::CTransferProgressDlg(int direction, bool cancelEnabled, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_direction(direction),
      m_controls(std::make_unique<Controls>()) {
    setModal(false);
    NameProgressWindow(*this);
    Controls& c = *m_controls;

    c.animation = new StripAnimation(QStringLiteral(":/kemo/progress-strip.png"), kAnimationFrame,
                                     kAnimationIntervalMs, this);
    c.animation->setObjectName(QStringLiteral("animation"));
    // The picture runs from the PC to the recorder; an upload runs the other way.
    c.animation->SetMirrored(direction == Upload);

    c.firstLabel = MakeLine(this, QStringLiteral("firstRowLabel"));
    c.secondLabel = MakeLine(this, QStringLiteral("secondRowLabel"));
    c.firstPath = MakeLine(this, QStringLiteral("firstRowPath"));
    c.secondPath = MakeLine(this, QStringLiteral("secondRowPath"));
    c.percent = MakeLine(this, QStringLiteral("percentLine"));
    c.fileLine = MakeLine(this, QStringLiteral("fileLine"));
    c.bytesLine = MakeLine(this, QStringLiteral("bytesLine"));
    c.speedLine = MakeLine(this, QStringLiteral("speedLine"));
    c.timeLeftLine = MakeLine(this, QStringLiteral("timeLeftLine"));
    c.cancelNote = MakeLine(this, QStringLiteral("cancelNote"));

    c.bar = new QProgressBar(this);
    c.bar->setObjectName(QStringLiteral("progressBar"));
    c.bar->setRange(0, kBarMaximum);
    c.bar->setValue(0);
    c.bar->setTextVisible(false);  // the percentage line says it in words

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    c.cancel = buttons->button(QDialogButtonBox::Cancel);
    c.cancel->setEnabled(cancelEnabled);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTransferProgressDlg::reject);

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    rows->setVerticalSpacing(5);
    rows->addWidget(c.firstLabel, 0, 0);
    rows->addWidget(c.firstPath, 0, 1);
    rows->addWidget(c.secondLabel, 1, 0);
    rows->addWidget(c.secondPath, 1, 1);
    // Room for typical texts; a longer one still gets its full width.
    rows->setColumnMinimumWidth(0, kLabelMinWidth);
    rows->setColumnMinimumWidth(1, kPathMinWidth);
    rows->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 10, 15, 12);
    layout->setSpacing(8);
    layout->addWidget(c.animation, 0, Qt::AlignHCenter);
    layout->addLayout(rows);
    layout->addSpacing(4);
    layout->addWidget(c.percent);
    layout->addWidget(c.bar);
    auto* readOut = new QHBoxLayout;
    readOut->setSpacing(14);
    readOut->addWidget(c.fileLine);
    readOut->addStretch(1);
    readOut->addWidget(c.bytesLine);
    readOut->addWidget(c.speedLine);
    readOut->addWidget(c.timeLeftLine);
    layout->addLayout(readOut);
    layout->addWidget(c.cancelNote);
    layout->addWidget(buttons);
    // Never narrower than the lines it shows: a longer path widens the window.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // This title lasts only for a firmware update; for a transfer, RefreshTexts() replaces it at
    // once with one that carries the file name.
    const char* titleKey = StatusTitleKey(direction);
    setWindowTitle(titleKey != nullptr ? Text("STATUS", titleKey) : QString());
    RefreshTexts();

    // Comes after the texts are set, so that the window has its real size when it is centred.
    adjustSize();
    CentreOnScreen(*this);
}

// Defined here because deleting Controls through the unique pointer needs the complete type.
CTransferProgressDlg::~CTransferProgressDlg() = default;

void CTransferProgressDlg::SetPaths(const QString& source, const QString& destination) {
    m_source = source;
    m_destination = destination;
    RefreshTexts();
}

void CTransferProgressDlg::SetFileNumber(int number, int count) {
    m_fileNumber = number;
    m_fileCount = count;
    RefreshReadOut();
}

void CTransferProgressDlg::SetFileSize(std::uint64_t size) {
    // The file's place within the batch: if 300 MB are done and the file has 50 MB, it ends at 350
    // MB, and that is the point RefreshStopNote() asks the time for.
    m_fileStart = m_done;
    m_fileSize = size;
    RefreshStopNote();
}

void CTransferProgressDlg::RequestStop(bool quitting) {
    // Both reasons add up and neither is taken back: a quit after a cancel keeps
    // m_cancelRequested, and a cancel after a quit keeps m_quitting. A quit alone leaves
    // m_cancelRequested as it was.
    m_cancelRequested = m_cancelRequested || !quitting;
    m_quitting = m_quitting || quitting;
    // Must be set before the note is refreshed, since RefreshStopNote() returns early without it.
    m_stopRequested = true;
    // Taken once is enough: the button says it was, and the note tells what happens next.
    m_controls->cancel->setEnabled(false);
    m_controls->cancel->setText(Text("ETC", "IDS_STOPPING"));
    RefreshStopNote();
}

void CTransferProgressDlg::RefreshStopNote() {
    if (!m_stopRequested) {
        return;
    }
    // With a file size of 0, or while m_rate has no estimate, the note is shown without a time.
    const auto left = m_fileSize > 0 ? m_rate.SecondsLeft(m_fileStart + m_fileSize) : std::nullopt;
    if (left) {
        // When both a cancel and a quit were asked for, the quit wording wins.
        m_controls->cancelNote->setText(
            Filled(m_quitting ? "IDS_QUITS_AFTER_THIS_FILE_IN" : "IDS_STOPS_AFTER_THIS_FILE_IN",
                   FormatDuration(*left)));
    } else {
        m_controls->cancelNote->setText(
            Text("ETC", m_quitting ? "IDS_QUITS_AFTER_THIS_FILE" : "IDS_STOPS_AFTER_THIS_FILE"));
    }
}

void CTransferProgressDlg::UpdateProgress() {
    if (!IsTransfer(m_direction)) {
        return;
    }
    // Sampled ahead of the returns below, so m_rate also sees the first step and the steps that
    // moved nothing on.
    m_rate.Add(platform::TickCount(), m_done);
    // The first step only learns the batch's size; from then on the total stays as seen.
    if (m_latchedTotal == 0) {
        // 0 means not yet latched. If m_total is still 0 here, the next call tries again, which
        // keeps a zero total away from Scaled().
        m_latchedTotal = m_total;
        m_shown = m_done;
        RefreshReadOut();
        return;
    }
    RefreshReadOut();
    // Percentage and bar never move back: an equal or smaller m_done refreshes only the read-out.
    if (m_done <= m_shown) {
        return;
    }
    m_shown = m_done;
    // Capped, so that bytes beyond the latched total cannot push the text past 100 or the bar past
    // its maximum.
    const std::uint64_t shownForBar = std::min(m_shown, m_latchedTotal);
    std::uint64_t percent = Scaled(shownForBar, m_latchedTotal, 100);
    // At 99 the batch is as good as done; the window says so.
    if (percent == 99) {
        percent = 100;
    }
    // Worked out from the bytes and not from the adjusted percentage: at 990 of 1000 the text says
    // 100 while the bar stands at 990.
    const auto perMille = static_cast<int>(Scaled(shownForBar, m_latchedTotal, kBarMaximum));
    m_controls->percent->setText(QString::asprintf("%d %% ", static_cast<int>(percent)) +
                                 Text("ETC", "IDS_NOW_PROCESSING"));
    m_controls->bar->setValue(perMille);
}

// This getter and those below read the widgets themselves, so they return what the window shows
// and not the fields behind it.
QString CTransferProgressDlg::PercentLine() const {
    return m_controls->percent->text();
}

int CTransferProgressDlg::ProgressValue() const {
    return m_controls->bar->value();
}

QString CTransferProgressDlg::FirstRowLabel() const {
    return m_controls->firstLabel->text();
}

QString CTransferProgressDlg::SecondRowLabel() const {
    return m_controls->secondLabel->text();
}

QString CTransferProgressDlg::FirstRowPath() const {
    return m_controls->firstPath->text();
}

QString CTransferProgressDlg::SecondRowPath() const {
    return m_controls->secondPath->text();
}

bool CTransferProgressDlg::CancelEnabled() const {
    return m_controls->cancel->isEnabled();
}

QString CTransferProgressDlg::FileLine() const {
    return m_controls->fileLine->text();
}

QString CTransferProgressDlg::BytesLine() const {
    return m_controls->bytesLine->text();
}

QString CTransferProgressDlg::SpeedLine() const {
    return m_controls->speedLine->text();
}

QString CTransferProgressDlg::TimeLeftLine() const {
    return m_controls->timeLeftLine->text();
}

QString CTransferProgressDlg::CancelNote() const {
    return m_controls->cancelNote->text();
}

QString CTransferProgressDlg::CancelText() const {
    return m_controls->cancel->text();
}

// Cancel, Escape and the close box land here. The batch stops after the file in progress, so
// the window stays and says so; with Cancel disabled they do nothing, as the button says.
void CTransferProgressDlg::reject() {
    if (!m_controls->cancel->isEnabled()) {
        return;
    }
    // QDialog::reject() is not called, as it would hide the window. Qt's close handling goes
    // through reject() too and ignores the close when the dialog is still visible afterwards.
    RequestStop(false);
}

void CTransferProgressDlg::RefreshReadOut() {
    if (!IsTransfer(m_direction)) {
        return;
    }
    Controls& c = *m_controls;
    c.fileLine->setText(m_fileCount > 0 ? Filled("IDS_FILE_OF_FILES", QString::number(m_fileNumber),
                                                 QString::number(m_fileCount))
                                        : QString());
    // SetFileNumber() can lead here before UpdateProgress() has latched a total; until then the
    // current m_total is used.
    const std::uint64_t total = m_latchedTotal != 0 ? m_latchedTotal : m_total;
    // The done part is capped at the total, so the line cannot claim more than the whole; a total
    // of 0 clears it.
    c.bytesLine->setText(total > 0 ? Filled("IDS_BYTES_OF_TOTAL",
                                            FormatSize(std::min(m_done, total)), FormatSize(total))
                                   : QString());
    // Without an answer from m_rate the label is cleared, so no old speed stays behind. The time
    // left below follows the same rule.
    const auto speed = m_rate.BytesPerSecond();
    c.speedLine->setText(speed ? Filled("IDS_TRANSFER_SPEED", FormatSize(*speed)) : QString());
    const auto left = total > 0 ? m_rate.SecondsLeft(total) : std::nullopt;
    c.timeLeftLine->setText(left ? Filled("IDS_TIME_LEFT", FormatDuration(*left)) : QString());
    // Keeps the time in the stop note current with every progress step.
    RefreshStopNote();
}

void CTransferProgressDlg::RefreshTexts() {
    if (!IsTransfer(m_direction)) {
        return;
    }
    const bool download = m_direction == Download;
    const QString name = ShortenToBytes(LastPathComponent(m_source), kPathBytes);
    setWindowTitle(Text("ETC", download ? "IDS_FILE_DOWNLOAD" : "IDS_FILE_UPLOAD") +
                   QLatin1Char(' ') + name);
    const QString pcPath = Text("ETC", "IDS_PC_PATH");
    const QString devicePath = Text("ETC", "IDS_KEMO_PATH");
    // The source stays on the first row in both directions and only the labels swap. A download
    // here runs from the PC to the device, so the PC label goes with the source.
    m_controls->firstLabel->setText(download ? pcPath : devicePath);
    m_controls->secondLabel->setText(download ? devicePath : pcPath);
    // The limit counts UTF-8 bytes, not characters: 20 Hangul syllables take 60 bytes, so 15 of
    // them are kept and "..." follows.
    m_controls->firstPath->setText(ShortenToBytes(m_source, kPathBytes));
    m_controls->secondPath->setText(ShortenToBytes(m_destination, kPathBytes));
}

}  // namespace kemo::app
