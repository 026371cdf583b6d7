// SPDX-License-Identifier: MIT
#include "WaitWnd.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "FrameStrip.h"
#include "TextShortening.h"
#include "WindowFont.h"
#include "WindowPlacement.h"
#include "app/texts/Texts.h"

namespace kemo::app {
namespace {

// Builds a small titled window with an animated picture on the left and up to three text lines
// beside it. The kind given to the constructor picks a row of a table, and that row settles the
// caption, the lines shown and where they start. The constructor sets texts and visibility first,
// since LayOut places just the lines that are not hidden and sizes the window from them. After
// that SetItemPath changes a text and lays out again, while StepAnimation only moves the frame
// number on and leaves the drawing to paintEvent.
constexpr int kItemBytes = 36;
// The picture covers x 16 to 80 and y 32 to 96, so a line's start in the table has to lie right of
// 80.
constexpr QPoint kPictureAt(16, 32);
constexpr QSize kFrameSize(64, 64);
constexpr int kLinePitch = 18;
constexpr int kMinWidth = 360;
constexpr int kMinHeight = 120;
constexpr int kMargin = 24;

// What each kind shows: caption (section PANEL), first line (section ETC), whether the item
// path follows it, and where the lines start.
struct KindForm {
    int kind;
    const char* caption;
    const char* title;
    bool showsItem;
    QPoint firstLine;
};

// Rows are found by their kind value, not by position, because the kinds (0, 1, 6) have gaps.
constexpr KindForm kForms[] = {
    {CWaitWnd::Format, "IDS_KEMO_MEDIA_INITIALIZE", "IDS_ININIALIZING", false, {104, 48}},
    {CWaitWnd::CreateFolders, "IDS_FOLDER_NEW", "IDS_IT_IS_STRUCTURING_FOLDER", true, {104, 40}},
    {CWaitWnd::Delete, "IDS_FILE_DELETE", "IDS_DELETING", true, {94, 40}},
};

// A kind nobody uses still gets a usable window: just the wait line.
constexpr KindForm kUnknownForm{-1, nullptr, nullptr, false, {104, 48}};

// The reference points into constant data that lives as long as the program, so callers may keep
// it.
const KindForm& FormOf(int kind) {
    const auto* form = std::find_if(std::begin(kForms), std::end(kForms),
                                    [kind](const KindForm& f) { return f.kind == kind; });
    return form != std::end(kForms) ? *form : kUnknownForm;
}

QLabel* MakeLine(QWidget* parent, const QString& objectName) {
    auto* line = new QLabel(parent);
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);  // paths may hold '<' and '&'
    line->setFont(SmallWindowFont());
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return line;
}

}  // namespace

// The labels are children of the dialog, which deletes them; these pointers only reach them. The
// strip is held by value and goes with this struct.
struct CWaitWnd::Controls {
    FrameStrip strip{QStringLiteral(":/kemo/wait-strip.png"), kFrameSize};
    QLabel* title = nullptr;
    QLabel* item = nullptr;
    QLabel* wait = nullptr;
    QLabel* originalLabel = nullptr;
    QLabel* targetLabel = nullptr;
};

// CustomizeWindowHint switches off the default title bar buttons, so only the title itself is
// asked for.
CWaitWnd::CWaitWnd(int kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_kind(kind),
      m_controls(std::make_unique<Controls>()) {
    const KindForm& form = FormOf(kind);
    setModal(false);
    setWindowTitle(form.caption != nullptr ? Text("PANEL", form.caption) : QString());

    m_controls->title = MakeLine(this, QStringLiteral("titleLine"));
    m_controls->item = MakeLine(this, QStringLiteral("itemLine"));
    m_controls->wait = MakeLine(this, QStringLiteral("waitLine"));
    // Path labels of the dialog's design; no kind uses them, so they stay empty.
    m_controls->originalLabel = MakeLine(this, QStringLiteral("originalLabel"));
    m_controls->targetLabel = MakeLine(this, QStringLiteral("targetLabel"));
    m_controls->originalLabel->hide();
    m_controls->targetLabel->hide();

    if (form.title != nullptr) {
        m_controls->title->setText(Text("ETC", form.title));
    }
    m_controls->title->setVisible(form.title != nullptr);
    m_controls->item->setVisible(form.showsItem);
    m_controls->wait->setText(Text("ETC", "IDS_WAIT_FOR_A_SECOND"));

    // Must come before the centring, which works from the window's size.
    LayOut();
    CentreOnScreen(*this);
}

CWaitWnd::~CWaitWnd() = default;

// The path is stored for every kind, but only a kind with an item line shows it and needs a new
// layout.
void CWaitWnd::SetItemPath(const QString& path) {
    m_itemPath = path;
    if (FormOf(m_kind).showsItem) {
        m_controls->item->setText(ShortenToBytes(path, kItemBytes));
        LayOut();
    }
}

void CWaitWnd::StepAnimation() {
    // The index counts up from 0 to 7 and wraps, while the frame shown runs backwards: the first
    // step gives index 1 and frame 6, index 7 gives frame 0, and the wrap to 0 gives frame 7.
    m_frameIndex = m_frameIndex + 1 < kFrameCount ? m_frameIndex + 1 : 0;
    m_shownFrame = kFrameCount - 1 - m_frameIndex;
    // Only the picture's rectangle is marked for repainting, and Qt paints it once events are
    // processed, so the text lines are left alone.
    update(QRect(kPictureAt, kFrameSize));
}

QString CWaitWnd::TitleLine() const {
    return m_controls->title->text();
}

// Stays empty for a kind without an item line, even after SetItemPath.
QString CWaitWnd::ItemLine() const {
    return m_controls->item->text();
}

QString CWaitWnd::WaitLine() const {
    return m_controls->wait->text();
}

QString CWaitWnd::OriginalLabel() const {
    return m_controls->originalLabel->text();
}

QString CWaitWnd::TargetLabel() const {
    return m_controls->targetLabel->text();
}

void CWaitWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_controls->strip.Draw(painter, kPictureAt, m_shownFrame);
}

// QDialog sends both Escape and a close request through reject, and the base version would hide
// the window. Doing nothing here makes both have no effect.
void CWaitWnd::reject() {}

// The lines sit where the dialog's design puts them, each as wide as its text; the window
// grows to fit a longer line (never shrinks, so it does not twitch from item to item).
void CWaitWnd::LayOut() {
    const KindForm& form = FormOf(m_kind);
    const int pitch = std::max(kLinePitch, m_controls->wait->fontMetrics().height());
    int top = form.firstLine.y();
    int right = 0;
    for (QLabel* line : {m_controls->title, m_controls->item, m_controls->wait}) {
        // isHidden rather than isVisible: before the window itself is shown no child is visible,
        // and the constructor's layout would skip every line.
        if (line->isHidden()) {
            continue;
        }
        const int width = line->sizeHint().width();
        line->setGeometry(form.firstLine.x(), top, width, pitch);
        right = std::max(right, form.firstLine.x() + width);
        // Only a shown line takes up a row. For CreateFolders at a pitch of 18 the lines start at
        // 40, 58 and 76; without an item line the wait line moves up.
        top += pitch;
    }
    const int pictureBottom = kPictureAt.y() + kFrameSize.height();
    // setFixedSize below also sets the minimum size, so minimumWidth returns the width of the
    // previous layout and keeps the window from shrinking. With lines starting at 104, text wider
    // than 232 pixels (360 - 24 - 104) makes it grow.
    const int width = std::max({kMinWidth, right + kMargin, minimumWidth()});
    const int height =
        std::max({kMinHeight, std::max(top, pictureBottom) + kMargin, minimumHeight()});
    setFixedSize(width, height);
}

}  // namespace kemo::app
