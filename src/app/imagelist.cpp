/*
 * Paints a fixed set of small tree and menu images with QPainter the first time each is asked for,
 * and keeps each one as a pixmap at the given device pixel ratio. The static helpers turn a tree
 * node's chosen state or marks, or a menu entry's icon kind, into an index into that set. An index
 * of -1 stands for no image.
 */
#include "imagelist.h"

#include "treenode.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawDottedLine(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 110));
    // The loop puts dots at x 3, 6, 9 and 12, all on the same row.
    for (int x = 3; x <= 13; x += 3)
        p.drawRect(QRectF(x - 0.5, 7.5, 1.5, 1.5));
}

void drawPaperClip(QPainter &p)
{
    QPainterPath clip;
    clip.moveTo(10.5, 5);
    clip.lineTo(10.5, 12);
    clip.arcTo(QRectF(6.5, 10, 4, 4), 0, -180);
    clip.lineTo(6.5, 3.5);
    clip.arcTo(QRectF(6.5, 1.5, 6, 4.5), 180, -180);
    clip.lineTo(12.5, 12.5);
    clip.arcTo(QRectF(4.5, 8.5, 8, 6.5), 0, -180);
    clip.lineTo(4.5, 5);
    p.setPen(QPen(QColor(70, 80, 100), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

void drawCompilerIcon(QPainter &p)
{
    // A chip with a "B" on it: the compiler's own default.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    for (int y = 4; y <= 12; y += 3) {
        p.drawLine(QPointF(1, y + 0.5), QPointF(3, y + 0.5));
        p.drawLine(QPointF(13, y + 0.5), QPointF(15, y + 0.5));
    }
    p.setBrush(QColor(30, 90, 170));
    p.drawRoundedRect(QRectF(3.5, 2.5, 9, 11), 1.5, 1.5);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(3.5, 2.5, 9, 11), Qt::AlignCenter, QStringLiteral("B"));
}

void drawLetterT(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 30, 30));
    p.drawRect(QRectF(2.5, 2.5, 11, 2.5));
    p.drawRect(QRectF(6.75, 2.5, 2.5, 11));
}

void drawPerson(QPainter &p)
{
    p.setPen(QPen(QColor(30, 60, 120), 1));
    p.setBrush(QColor(250, 205, 160));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    QPainterPath body;
    body.moveTo(2.5, 15);
    body.cubicTo(2.5, 9, 13.5, 9, 13.5, 15);
    body.closeSubpath();
    p.setBrush(QColor(50, 100, 190));
    p.drawPath(body);
}

void drawGreenCheck(QPainter &p)
{
    QPainterPath check;
    check.moveTo(2.5, 8.5);
    check.lineTo(6.5, 12.5);
    check.lineTo(13.5, 3.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 120, 30), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);
    p.setPen(QPen(QColor(70, 200, 70), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);
}

void drawEraser(QPainter &p)
{
    // The eraser is drawn around the centre and turned 35 degrees. resetTransform then lets the
    // base line below be drawn level.
    p.translate(8, 8);
    p.rotate(-35);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(230, 90, 110));
    p.drawRect(QRectF(-1, -3.5, 7, 7));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(-7, -3.5, 6, 7));
    p.resetTransform();
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
}

} // namespace

ImageList::ImageList(qreal devicePixelRatio) : m_devicePixelRatio(devicePixelRatio) {}

QPixmap ImageList::pixmap(int index) const
{
    // An index out of range gives a null pixmap, and icon turns that into an empty QIcon.
    if (index < 0 || index >= Count)
        return {};
    // The pixmap is taken by reference into the cache, so each index is painted once and then
    // reused.
    QPixmap &pixmap = m_pixmaps[static_cast<size_t>(index)];
    if (pixmap.isNull()) {
        using Painter = void (*)(QPainter &);
        // The array's order is the index order: 0 is the dotted line and 6 the eraser.
        static constexpr std::array<Painter, Count> painters{
            drawDottedLine, drawPaperClip,  drawCompilerIcon, drawLetterT,
            drawPerson,     drawGreenCheck, drawEraser};
        // The side is in physical pixels: a Size of 16 at a ratio of 1.5 gives 24.
        const int side = qRound(Size * m_devicePixelRatio);
        pixmap = QPixmap(side, side);
        // With the ratio set, the painters draw in logical units whatever the ratio is.
        pixmap.setDevicePixelRatio(m_devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        painters[static_cast<size_t>(index)](p);
    }
    return pixmap;
}

QIcon ImageList::icon(int index) const
{
    const QPixmap p = pixmap(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

int ImageList::stateImage(const TreeNode &node)
{
    // A node that is not chosen gets -1, which means no state image.
    return node.isChosen() ? Person : -1;
}

int ImageList::markImage(const TreeNode &node)
{
    // CompilerDefault is tested first, so a node with both marks shows the compiler icon.
    if (node.marks.testFlag(TreeNode::Mark::CompilerDefault))
        return CompilerIcon;
    if (node.marks.testFlag(TreeNode::Mark::ChipDefault))
        return Eraser;
    return DottedLine;
}

int ImageList::menuImage(ConfigNameMenuEntry::Icon icon)
{
    switch (icon) {
    case ConfigNameMenuEntry::Chosen:
        return Person;
    case ConfigNameMenuEntry::CompilerDefault:
        return CompilerIcon;
    case ConfigNameMenuEntry::ChipDefault:
        return Eraser;
    case ConfigNameMenuEntry::CurrentValue:
        return GreenCheck;
    case ConfigNameMenuEntry::NoIcon:
        break;
    }
    // NoIcon, and any value not listed in the switch, gives -1.
    return -1;
}
