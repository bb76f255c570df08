/*
 * Paints and drives one smart tag: its size and fill follow its state (normal, hovered or pressed)
 * and its style's kind, and its place comes from the manager's anchor point for the stored line
 * and column. Entering and leaving with the pointer switch between normal and hovered, a press is
 * handed to the manager, and a release turns a pressed tag back to hovered. Each change of state
 * goes through setState, which places and repaints the tag and then reports it to the manager.
 */
#include "smarttagwnd.h"

#include "smarttagmanager.h"
#include "smarttagstyle.h"
#include "syntaxpainter.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

TSmartTagWnd::TSmartTagWnd(TSmartTagManager *manager, int styleIndex, QWidget *parent)
    : QWidget(parent), m_manager(manager), m_styleIndex(styleIndex)
{
    setObjectName(QStringLiteral("SmartTag"));
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(tagSize());
}

const TSmartTagStyle &TSmartTagWnd::style() const
{
    // The style index must stay valid in the manager's Styles for as long as the tag lives; it is
    // not checked here.
    return m_manager->Styles[size_t(m_styleIndex)];
}

QSize TSmartTagWnd::tagSize() const
{
    const TSmartTagKind kind = style().Kind;
    // A hovered or pressed tag, and an expanded one at rest, gets room for the image and the
    // arrow: 16 + 18 = 34 by 22 pixels.
    if (m_state != Normal || kind == stExpanded)
        return {ImageSize + 18, ImageSize + 6};
    // A normal kind at rest has room for the image only: 22 by 22.
    if (kind == stNormal)
        return {ImageSize + 6, ImageSize + 6};
    // A shrinked tag at rest is a thin 14 by 5 bar.
    return {14, 5};
}

void TSmartTagWnd::setTextPos(int line, int column)
{
    m_line = line;
    m_column = column;
    updatePosition();
}

void TSmartTagWnd::updatePosition()
{
    // Position and size are set together, so when a state change alters the size the top-left
    // corner stays at the anchor.
    setGeometry(QRect(m_manager->anchorPoint(m_line, m_column), tagSize()));
}

void TSmartTagWnd::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    // The size depends on the state for all but expanded tags.
    updatePosition();
    update();
    m_manager->stateChanged(this);
}

void TSmartTagWnd::paintEvent(QPaintEvent *)
{
    const TSmartTagStyle &s = style();
    // Drawn on the editor's page, with its black arrow: the page's colour, not the desktop's.
    QColor fill = s.Color.isValid() ? s.Color : syntaxScheme().color(QPalette::Base);
    // A state colour replaces the normal fill only when the style sets one.
    if (m_state == Hovered && s.Color_MouseOver.isValid())
        fill = s.Color_MouseOver;
    else if (m_state == Pressed && s.Color_MouseDown.isValid())
        fill = s.Color_MouseDown;

    QPainter p(this);
    QRect inside = rect();
    if (s.BorderColor.isValid()) {
        p.setPen(s.BorderColor);
        p.setBrush(Qt::NoBrush);
        // The frame is one pixel on the outer edge, and the -1 keeps the outline inside the
        // widget; the fill then shrinks to sit within it.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        inside.adjust(1, 1, -1, -1);
    }
    p.fillRect(inside, fill);

    const bool open = m_state != Normal;
    // The image shows when the tag is open or its kind is not shrinked, and only if the style
    // names an image and the manager has an image source.
    if ((open || s.Kind != stShrinked) && s.ImageIndex != -1 && m_manager->hasImages())
        p.drawPixmap(3, 1, m_manager->image(s.ImageIndex));
    if (open || s.Kind == stExpanded) {
        const int w = width();
        const int h2 = height() / 2;
        // A small downward arrow near the right edge, centred on the height: for a 34 by 22 tag
        // its corners are at (24, 9), (30, 9) and (27, 12).
        const QPolygon triangle{QPoint(w - 10, h2 - 2), QPoint(w - 4, h2 - 2),
                                QPoint(w - 7, h2 + 1)};
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawPolygon(triangle);
    }
}

void TSmartTagWnd::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_state == Normal)
        setState(Hovered);
}

void TSmartTagWnd::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_state == Hovered)
        setState(Normal);
}

void TSmartTagWnd::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press does not go on to the editor beneath.
    event->accept();
    m_manager->pressed(this, event->button());
}

void TSmartTagWnd::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_state == Pressed)
        setState(Hovered);
}
