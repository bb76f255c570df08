/*
 * Draws the wizard billboard and the login banner with QPainter alone. Both share a blue gradient
 * background and a wireframe globe; the billboard adds a download arrow over a floor line, and the
 * banner adds a key. The gradient fills the whole pixmap before anything else is drawn, so no
 * undefined pixmap contents show through. Most positions are fractions of the requested size.
 */
#include "billboard.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

void paintBackground(QPainter &p, const QRect &r, Qt::Orientation direction)
{
    // Vertical runs the gradient top to bottom and any other value runs it left to right, going
    // from dark at the start to light at the end.
    QLinearGradient g(r.topLeft(), direction == Qt::Vertical ? r.bottomLeft() : r.topRight());
    g.setColorAt(0.0, QColor(0x1c, 0x3f, 0x8c));
    g.setColorAt(1.0, QColor(0x5b, 0x9b, 0xe0));
    p.fillRect(r, g);
}

void paintGlobe(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    // The two meridians are centred, full-height ellipses whose widths are 25% and 60% of the
    // globe's width.
    for (double f : {0.25, 0.6})
        p.drawEllipse(
            QRectF(r.center().x() - r.width() * f / 2, r.top(), r.width() * f, r.height()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    for (double f : {0.25, 0.5, 0.75}) {
        const double y = r.top() + r.height() * f;
        // Each parallel is a chord of the circle: at height fraction f its half-length is
        // w/2·√(1−(2f−1)²). So f=0.5 gives the full radius and f=0.25 gives about 0.433·w. This
        // holds because both callers pass a square rectangle.
        const double half = r.width() / 2 * std::sqrt(1 - std::pow(2 * f - 1, 2));
        p.drawLine(QPointF(r.center().x() - half, y), QPointF(r.center().x() + half, y));
    }
}

void paintArrow(QPainter &p, const QRectF &r)
{
    QPainterPath arrow;
    const double cx = r.center().x();
    // The shaft's half-width is 18% of the width. The head begins at 55% of the height, spans the
    // full width and narrows to the tip at the bottom.
    const double shaft = r.width() * 0.18;
    arrow.moveTo(cx - shaft, r.top());
    arrow.lineTo(cx + shaft, r.top());
    arrow.lineTo(cx + shaft, r.top() + r.height() * 0.55);
    arrow.lineTo(r.right(), r.top() + r.height() * 0.55);
    arrow.lineTo(cx, r.bottom());
    arrow.lineTo(r.left(), r.top() + r.height() * 0.55);
    arrow.lineTo(cx - shaft, r.top() + r.height() * 0.55);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x10, 0x30, 0x60), 1));
    p.setBrush(QColor(0xff, 0xc8, 0x32));
    p.drawPath(arrow);
}

} // namespace

QPixmap drawUpdateBillboard(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p, pixmap.rect(), Qt::Vertical);
    const double w = size.width();
    const double h = size.height();
    // The globe's height is taken from the width so it stays round. At the default 116×201 it is
    // about 88 px across, from y≈24 to y≈112, so the arrow, which starts at y=100.5, overlaps its
    // lower edge.
    paintGlobe(p, QRectF(w * 0.12, h * 0.12, w * 0.76, w * 0.76));
    paintArrow(p, QRectF(w * 0.3, h * 0.5, w * 0.4, h * 0.32));
    // A floor line under the arrow, as a drive the update lands on.
    p.setPen(QPen(QColor(255, 255, 255, 200), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.22, h * 0.88), QPointF(w * 0.78, h * 0.88));
    return pixmap;
}

QPixmap drawLoginBanner(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p, pixmap.rect(), Qt::Horizontal);
    const double h = size.height();
    // The globe is a square of 90% of the banner height, 12 px from the right edge; at 320×60 it
    // is 54 px wide and starts at x=254.
    paintGlobe(p, QRectF(size.width() - h * 0.9 - 12, h * 0.05, h * 0.9, h * 0.9));
    // A key: the ring and the bit.
    p.setPen(QPen(QColor(0xff, 0xc8, 0x32), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The key uses fixed pixel positions: a ring of radius 9 at x=24, a shaft from its right edge
    // to x=70, and teeth at x=58 and x=66. It does not scale with width.
    p.drawEllipse(QPointF(24, h / 2), 9, 9);
    p.drawLine(QPointF(33, h / 2), QPointF(70, h / 2));
    p.drawLine(QPointF(58, h / 2), QPointF(58, h / 2 + 9));
    p.drawLine(QPointF(66, h / 2), QPointF(66, h / 2 + 7));
    return pixmap;
}
