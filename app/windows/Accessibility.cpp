// SPDX-License-Identifier: MIT
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QWidget>

#include "CaptionStrip.h"
#include "app/texts/Texts.h"

namespace kemo::app {

namespace {

const char* const kCaptionObjectName = "captionStrip";

// Covers the strip and follows the pane's width; paints nothing and lets the mouse through, so
// the pane still draws the strip and shows its tool tip.
class CaptionStripObjectWidget : public QWidget {
public:
    explicit CaptionStripObjectWidget(QWidget& pane) : QWidget(&pane) {
        setObjectName(QString::fromLatin1(kCaptionObjectName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleDescription(Text("ACCESSIBLE", "IDS_CAPTION_DESCRIPTION"));
        FitTo(pane);
        pane.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parentWidget()) {
            FitTo(*parentWidget());
        }
        return false;
    }

private:
    void FitTo(const QWidget& pane) { setGeometry(0, 0, pane.width(), kCaptionHeight); }
};

// The strip reads as a label, not as an empty panel.
QAccessibleInterface* CaptionStripAccessible(const QString&, QObject* object) {
    auto* widget = dynamic_cast<CaptionStripObjectWidget*>(object);
    return widget != nullptr ? new QAccessibleWidget(widget, QAccessible::StaticText) : nullptr;
}

struct PaneTexts {
    const char* nameKey;
    const char* descriptionKey;
    bool hasCaptionStrip;
};

PaneTexts TextsOf(PaneRole role) {
    switch (role) {
        case PaneRole::PcFolders:
            return {"IDS_PC_FOLDERS", "IDS_PC_FOLDERS_DESCRIPTION", true};
        case PaneRole::PcFiles:
            return {"IDS_PC_FILES", "IDS_PC_FILES_DESCRIPTION", false};
        case PaneRole::RecorderFolders:
            return {"IDS_KEMO_FOLDERS", "IDS_KEMO_FOLDERS_DESCRIPTION", true};
        case PaneRole::RecorderFiles:
            break;
    }
    return {"IDS_KEMO_FILES", "IDS_KEMO_FILES_DESCRIPTION", false};
}

}  // namespace

void NamePane(QWidget& pane, PaneRole role) {
    const PaneTexts texts = TextsOf(role);
    const QString name = Text("ACCESSIBLE", texts.nameKey);
    const QString description = Text("ACCESSIBLE", texts.descriptionKey);
    pane.setAccessibleName(name);
    pane.setAccessibleDescription(description);
    // The views take the focus, so they are what a screen reader announces.
    for (QAbstractItemView* view : pane.findChildren<QAbstractItemView*>()) {
        view->setAccessibleName(name);
        view->setAccessibleDescription(description);
    }
    if (texts.hasCaptionStrip && CaptionStripObject(pane) == nullptr) {
        static const bool factoryInstalled = [] {
            QAccessible::installFactory(CaptionStripAccessible);
            return true;
        }();
        Q_UNUSED(factoryInstalled);
        new CaptionStripObjectWidget(pane);  // owned by the pane
    }
}

void NameCaptionStrip(QWidget& pane, const QString& text) {
    QWidget* strip = CaptionStripObject(pane);
    if (strip != nullptr && strip->accessibleName() != text) {
        strip->setAccessibleName(text);
    }
}

QWidget* CaptionStripObject(const QWidget& pane) {
    return pane.findChild<QWidget*>(QString::fromLatin1(kCaptionObjectName),
                                    Qt::FindDirectChildrenOnly);
}

void NameProgressWindow(QWidget& window) {
    window.setAccessibleName(Text("ACCESSIBLE", "IDS_PROGRESS"));
    window.setAccessibleDescription(Text("ACCESSIBLE", "IDS_PROGRESS_DESCRIPTION"));
}

}  // namespace kemo::app
