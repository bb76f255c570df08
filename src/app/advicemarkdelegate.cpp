#include "advicemarkdelegate.h"

#include <QPainter>
#include <QPainterPath>

QVariant AdviceMarkDelegate::markData(const QList<Finding> &advice)
{
    int mark = 0;
    for (const Finding &f : advice)
        mark = std::max(mark, 1 + static_cast<int>(f.severity));
    return mark;
}

int AdviceMarkDelegate::reservedWidth(const QModelIndex &index)
{
    return index.data(MarkRole).isValid() ? Gap + MarkSize : 0;
}

QPixmap AdviceMarkDelegate::mark(Severity severity, qreal devicePixelRatio) const
{
    QPixmap &cached = m_marks[static_cast<int>(severity)];
    if (!cached.isNull() && cached.devicePixelRatio() == devicePixelRatio)
        return cached;
    QPixmap pixmap(qRound(MarkSize * devicePixelRatio), qRound(MarkSize * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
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
    cached = pixmap;
    return cached;
}

void AdviceMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int value = index.data(MarkRole).toInt();
    if (value <= 0)
        return;
    // Right of the text as the row measures it without the mark's room.
    const int textEnd =
        option.rect.left() + QStyledItemDelegate::sizeHint(option, index).width() + Gap;
    const QPoint at(std::min(textEnd, option.rect.right() - MarkSize),
                    option.rect.top() + (option.rect.height() - MarkSize) / 2);
    painter->drawPixmap(
        at, mark(static_cast<Severity>(value - 1), painter->device()->devicePixelRatioF()));
}

QSize AdviceMarkDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(reservedWidth(index), 0);
}
