// SPDX-License-Identifier: MIT
#include "ToolbarIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace kemo::app {

namespace {

using Drawing = std::function<void(QPainter&)>;

// All pictures are drawn on a 32 x 32 canvas and scaled.
const QColor kOutline(0x2d, 0x3e, 0x50);
// Fills the folder's front and the pencil of "rename".
const QColor kFolder(0xf2, 0xb6, 0x3c);
const QColor kFolderDark(0xd9, 0x93, 0x1f);
const QColor kBlue(0x2f, 0x80, 0xd1);
const QColor kGreen(0x2e, 0xa0, 0x5a);
const QColor kRed(0xd6, 0x45, 0x41);
const QColor kPaper(0xfa, 0xfa, 0xf7);
const QColor kGrey(0x7f, 0x8c, 0x8d);

// The tab is drawn first and reaches down to y = 11, so the front, which starts at y = 10, covers
// the join. Pen and brush stay changed afterwards; callers set their own.
void Folder(QPainter& p) {
    p.setPen(QPen(kFolderDark, 1.2));
    p.setBrush(kFolderDark);
    QPainterPath tab;
    tab.moveTo(3, 9);
    tab.lineTo(3, 6.5);
    tab.quadTo(3, 5, 4.5, 5);
    tab.lineTo(11, 5);
    tab.lineTo(13.5, 8);
    tab.lineTo(27.5, 8);
    tab.quadTo(29, 8, 29, 9.5);
    tab.lineTo(29, 11);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(kFolder);
    p.drawRoundedRect(QRectF(3, 10, 26, 17), 1.5, 1.5);
}

// Builds the head from the unit direction d and its normal n. From (16,24) to (16,13), d is (0,-1)
// and n is (1,0), so the tip lies at (16,10), 3 beyond the end point, and the back corners at
// (22,18) and (10,18).
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The lower bound of 1 avoids a division by zero when both points coincide; d is then zero and
    // the head shrinks to a point.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << to + d * 3 << to - d * 5 + n * 6 << to - d * 5 - n * 6;
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(head);
}

// Sizes follow the rectangle except for the fixed inset of 2. For (18,14,12,17) the screen is 8
// wide and 5.95 high, and the round button has radius 2.16 around (24, 26.24).
void Recorder(QPainter& p, QRectF r) {
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0x44, 0x4f, 0x5a));
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setBrush(QColor(0x9b, 0xd4, 0xf5));
    p.drawRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() * 0.35));
    p.setBrush(kGrey.lighter(140));
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.28), r.width() * 0.18,
                  r.width() * 0.18);
}

// The screen takes 70% of the height, the stand 15% and the foot 12%. The remaining 3% is a gap
// that the outlines cover at the sizes used here: at height 13 it is 0.39, against a pen of 1.2.
void Computer(QPainter& p, QRectF r) {
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0x9b, 0xd4, 0xf5));
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.7), 1.5, 1.5);
    p.setBrush(kGrey);
    p.drawRect(QRectF(r.center().x() - 2, r.top() + r.height() * 0.7, 4, r.height() * 0.15));
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.12, r.width() * 0.6,
                      r.height() * 0.12));
}

// Built on the first call and shared from then on. Within a drawing, later shapes cover earlier
// ones, so the order of the calls matters.
const std::map<QString, Drawing>& Drawings() {
    static const std::map<QString, Drawing> drawings = {
        {QStringLiteral("rename"),
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1.2));
             p.setBrush(kPaper);
             p.drawRoundedRect(QRectF(3, 9, 26, 14), 2, 2);
             p.setPen(QPen(kOutline, 2));
             p.drawLine(QPointF(7, 16), QPointF(16, 16));
             p.setPen(QPen(kBlue, 1.5));
             p.drawLine(QPointF(19, 11), QPointF(19, 21));
             p.setPen(QPen(kOutline, 1));
             p.setBrush(kFolder);
             QPolygonF pencil;
             pencil << QPointF(21, 27) << QPointF(29, 4) << QPointF(32, 5) << QPointF(24, 28);
             p.drawPolygon(pencil);
         }},
        {QStringLiteral("folder-new"),
         [](QPainter& p) {
             Folder(p);
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             // The badge spans x 16 to 30 and y 15 to 29, over the folder's lower right; the plus
             // is centred on the same point.
             p.drawEllipse(QPointF(23, 22), 7, 7);
             p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(23, 18), QPointF(23, 26));
             p.drawLine(QPointF(19, 22), QPointF(27, 22));
         }},
        {QStringLiteral("delete"),
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1.2));
             p.setBrush(QColor(0xe8, 0xec, 0xee));
             QPolygonF bin;
             // The bin narrows from 16 wide at the top to 12 at the bottom.
             bin << QPointF(8, 9) << QPointF(24, 9) << QPointF(22, 29) << QPointF(10, 29);
             p.drawPolygon(bin);
             p.drawRoundedRect(QRectF(5, 6, 22, 3.5), 1, 1);
             p.drawRect(QRectF(13, 3, 6, 3));
             p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(12, 14), QPointF(20, 24));
             p.drawLine(QPointF(20, 14), QPointF(12, 24));
         }},
        {QStringLiteral("folder-up"),
         [](QPainter& p) {
             Folder(p);
             Arrow(p, QPointF(16, 24), QPointF(16, 13), kGreen.darker(110));
         }},
        {QStringLiteral("download"),
         [](QPainter& p) {
             Computer(p, QRectF(2, 2, 14, 13));
             Recorder(p, QRectF(18, 14, 12, 17));
             // Points down from the computer to the recorder; "upload" has the same two devices
             // with the arrow going up.
             Arrow(p, QPointF(9, 17), QPointF(14, 26), kBlue);
         }},
        {QStringLiteral("upload"),
         [](QPainter& p) {
             Computer(p, QRectF(2, 2, 14, 13));
             Recorder(p, QRectF(18, 14, 12, 17));
             Arrow(p, QPointF(17, 12), QPointF(12, 5), kGreen);
         }},
        {QStringLiteral("sdcard"),
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1.2));
             p.setBrush(kBlue);
             QPolygonF card;
             card << QPointF(7, 3) << QPointF(21, 3) << QPointF(26, 8) << QPointF(26, 29)
                  << QPointF(7, 29);
             p.drawPolygon(card);
             p.setBrush(QColor(0xf1, 0xc4, 0x0f));
             for (int i = 0; i < 4; ++i) {
                 // The contacts start at x = 10, 13.5, 17 and 20.5. The last ends at 22.5, just
                 // inside the cut corner, whose edge is at x = 23 at this height.
                 p.drawRect(QRectF(10 + i * 3.5, 5, 2, 5));
             }
             p.setPen(QPen(Qt::white, 1));
             p.setBrush(Qt::white);
             QFont f;
             // A pixel size is counted in canvas units, so the letters scale with the card and do
             // not depend on the screen's resolution.
             f.setPixelSize(8);
             f.setBold(true);
             p.setFont(f);
             p.drawText(QRectF(7, 16, 19, 10), Qt::AlignCenter, QStringLiteral("SD"));
         }},
        {QStringLiteral("firmware"),
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1.2));
             p.setBrush(QColor(0x34, 0x49, 0x5e));
             p.drawRoundedRect(QRectF(8, 8, 16, 16), 2, 2);
             p.setPen(QPen(kGrey, 2));
             for (int i = 0; i < 3; ++i) {
                 // Gives 11.5, 16 and 20.5, centred on 16. The same value serves as y for the side
                 // pins, which keeps all four sides alike.
                 const double x = 11.5 + i * 4.5;
                 p.drawLine(QPointF(x, 4), QPointF(x, 8));
                 p.drawLine(QPointF(x, 24), QPointF(x, 28));
                 p.drawLine(QPointF(4, x), QPointF(8, x));
                 p.drawLine(QPointF(24, x), QPointF(28, x));
             }
             p.setPen(QPen(kGreen.lighter(130), 2.2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(16, 20), QPointF(16, 12));
             p.drawLine(QPointF(16, 12), QPointF(13, 15));
             p.drawLine(QPointF(16, 12), QPointF(19, 15));
         }},
        {QStringLiteral("connect"),
         [](QPainter& p) {
             Recorder(p, QRectF(19, 6, 11, 20));
             p.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
             // Recorder leaves a brush set, and drawPath would fill the open curve with it.
             p.setBrush(Qt::NoBrush);
             QPainterPath cable;
             cable.moveTo(2, 26);
             cable.cubicTo(8, 26, 8, 16, 13, 16);
             p.drawPath(cable);
             p.setPen(QPen(kOutline, 1));
             p.setBrush(kGrey);
             // Covers the end of the cable at (13,16) and stops at x = 18, just short of the
             // recorder at 19.
             p.drawRect(QRectF(12, 13, 6, 6));
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawEllipse(QPointF(26, 27.5), 3, 3);
         }},
    };
    return drawings;
}

// Keeps its own copy of the drawing and runs it again for each paint, so the picture is redrawn at
// the wanted size, not stretched from a bitmap.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(Drawing drawing) : m_drawing(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The drawings change pen, brush and font, and the lines below change the transform and
        // opacity; restore gives the caller's painter back as it was.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Moving before scaling keeps the offset in the caller's units: in a 64 x 64 rectangle at
        // (10,0), canvas point (16,16) lands at (42,32).
        painter->translate(rect.topLeft());
        // Width and height scale separately, so a rectangle that is not square distorts the
        // picture. The divisor is a double because 24 / 32 in integers would be 0.
        painter->scale(rect.width() / 32.0, rect.height() / 32.0);
        if (mode == QIcon::Disabled) {
            painter->setOpacity(0.35);
        }
        m_drawing(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, and the drawings leave parts of the canvas
        // unpainted.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The caller owns the copy.
    QIconEngine* clone() const override { return new DrawnIconEngine(m_drawing); }

private:
    Drawing m_drawing;
};

}  // namespace

QIcon ToolbarIcon(const QString& name) {
    const auto& drawings = Drawings();
    const auto it = drawings.find(name);
    if (it == drawings.end()) {
        // An unknown name gives a null icon, not an error.
        return QIcon();
    }
    return QIcon(new DrawnIconEngine(it->second));  // the icon owns its engine
}

}  // namespace kemo::app
