// SPDX-License-Identifier: MIT
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMenu>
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

const char* const kPaneProperty = "kemoPane";

// A pane as assistive technology sees it: its widgets, and the context menu it has open. Qt
// leaves popup windows out of the application's children, so without this a screen reader
// walking the tree would never find the menu's entries.
class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(QWidget* pane) : QAccessibleWidget(pane) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + static_cast<int>(OpenMenus().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own) {
            return QAccessibleWidget::child(index);
        }
        const QList<QMenu*> menus = OpenMenus();
        return index - own < menus.size()
                   ? QAccessible::queryAccessibleInterface(menus[index - own])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int own = QAccessibleWidget::indexOfChild(child);
        if (own >= 0 || child == nullptr) {
            return own;
        }
        const int menu =
            static_cast<int>(OpenMenus().indexOf(qobject_cast<QMenu*>(child->object())));
        return menu >= 0 ? QAccessibleWidget::childCount() + menu : -1;
    }

private:
    QList<QMenu*> OpenMenus() const {
        QList<QMenu*> open;
        // A view inside the pane may own the menu; its own interface does not list it either.
        for (QMenu* menu : widget()->findChildren<QMenu*>()) {
            if (menu->isVisible() && qobject_cast<QMenu*>(menu->parentWidget()) == nullptr) {
                open.append(menu);
            }
        }
        return open;
    }
};

QAccessibleInterface* PaneAccessibleFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr && widget->property(kPaneProperty).toBool()
               ? new PaneAccessible(widget)
               : nullptr;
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
    static const bool paneFactoryInstalled = [] {
        QAccessible::installFactory(PaneAccessibleFor);
        return true;
    }();
    Q_UNUSED(paneFactoryInstalled);
    pane.setProperty(kPaneProperty, true);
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
