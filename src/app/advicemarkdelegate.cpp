/*
 * Draws a small severity mark (circle or triangle with a sign) at the right end of an item's
 * decoration area in a view. markData folds a row's findings into one int for MarkRole.
 * initStyleOption widens the decoration to make room for the mark, and paint draws it there using
 * a per-severity pixmap cache that mark() rebuilds when the device pixel ratio changes.
 */
#include "advicemarkdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

// The result is 0 for no findings, else 1 plus the highest severity value. For example, findings
// with severity values 0 and 2 give 3, and paint turns 3 back into severity 2.
QVariant AdviceMarkDelegate::markData(const QList<Finding> &advice)
{
    int mark = 0;
    for (const Finding &f : advice)
        mark = std::max(mark, 1 + static_cast<int>(f.severity));
    return mark;
}

QPixmap AdviceMarkDelegate::mark(Severity severity, qreal devicePixelRatio) const
{
    // The cache holds one pixmap per severity for a single ratio at a time, so moving between
    // screens with different ratios repaints it.
    QPixmap &cached = m_marks[static_cast<int>(severity)];
    if (cached.isNull() || cached.devicePixelRatio() != devicePixelRatio)
        cached = paintMark(severity, devicePixelRatio);
    return cached;
}

QPixmap AdviceMarkDelegate::paintMark(Severity severity, qreal devicePixelRatio)
{
    // The size is in device pixels, rounded; with the ratio set on the pixmap, it still paints as
    // MarkSize logical pixels.
    QPixmap pixmap(qRound(MarkSize * devicePixelRatio), qRound(MarkSize * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the pixmap instead of clipped at its
    // edges.
    const QRectF box(0.5, 0.5, MarkSize - 1, MarkSize - 1);
    // Colours that read on light and dark rows alike, each with a dark outline.
    QColor fill;
    QColor ink = Qt::white;
    QString sign = QStringLiteral("!");
    switch (severity) {
    case Severity::Error:
        fill = QColor(0xD3, 0x2F, 0x2F);
        p.setPen(QPen(fill.darker(150), 1));
        p.setBrush(fill);
        p.drawEllipse(box);
        break;
    case Severity::Warning: {
        fill = QColor(0xF2, 0xB1, 0x1B);
        ink = Qt::black;
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.bottom());
        triangle.closeSubpath();
        p.setPen(QPen(fill.darker(170), 1));
        p.setBrush(fill);
        p.drawPath(triangle);
        break;
    }
    case Severity::Note:
        fill = QColor(0x2F, 0x6F, 0xD0);
        sign = QStringLiteral("i");
        p.setPen(QPen(fill.darker(150), 1));
        p.setBrush(fill);
        p.drawEllipse(box);
        break;
    }
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(MarkSize - 4);
    p.setFont(font);
    p.setPen(ink);
    // The triangle's sign sits low, where the triangle is wide.
    const QRectF signBox = severity == Severity::Warning ? box.adjusted(0, 3, 0, 0) : box;
    p.drawText(signBox, Qt::AlignCenter, sign);
    p.end();
    return pixmap;
}

void AdviceMarkDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Any valid value, 0 included, reserves the space; paint draws only values above 0, so a row
    // holding 0 keeps the gap blank.
    if (!index.data(MarkRole).isValid())
        return;
    option->decorationSize.rwidth() += Gap + MarkSize;
    option->decorationAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

void AdviceMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int value = index.data(MarkRole).toInt();
    if (value <= 0)
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *view = option.widget;
    const QStyle *style = view ? view->style() : QApplication::style();
    const QRect images = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view);
    // The decoration rect is recomputed from the widened option so the mark sits flush with its
    // right edge and is centred vertically.
    const QPoint at(images.right() + 1 - MarkSize, images.top() + (images.height() - MarkSize) / 2);
    painter->drawPixmap(
        at, mark(static_cast<Severity>(value - 1), painter->device()->devicePixelRatioF()));
}
