#include "outerbounds.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Shown but not yet mapped by the window manager: its frame is still unknown.
bool awaitingFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return window->isVisible() && handle && !handle->isExposed();
}

void applyClient(QWidget *window, const QRect &outer, const QMargins &frame)
{
    const QRect client = outer.marginsRemoved(frame);
    window->setGeometry(QRect(client.topLeft(), client.size().expandedTo(window->minimumSize())));
}

QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

OuterBounds::OuterBounds(QWidget *window, const QRect &outer)
    : QObject(window), m_window(window), m_outer(outer)
{
    window->windowHandle()->installEventFilter(this);
}

OuterBounds *OuterBounds::pending(const QWidget *window)
{
    return window->findChild<OuterBounds *>(QString(), Qt::FindDirectChildrenOnly);
}

QRect OuterBounds::get(const QWidget *window)
{
    if (const OuterBounds *p = pending(window))
        return p->m_outer;
    return window->frameGeometry();
}

void OuterBounds::set(QWidget *window, const QRect &outer)
{
    applyClient(window, outer, frameOf(window));
    if (OuterBounds *p = pending(window))
        p->m_outer = outer;
    else if (awaitingFrame(window))
        new OuterBounds(window, outer);
}

void OuterBounds::setState(QWidget *window, Qt::WindowStates state)
{
    if (OuterBounds *p = pending(window)) {
        p->m_hasState = true;
        p->m_state = state;
        return;
    }
    window->setWindowState(state);
}

bool OuterBounds::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && m_window->windowHandle() == watched &&
        m_window->windowHandle()->isExposed())
        finish();
    return false;
}

void OuterBounds::finish()
{
    m_window->windowHandle()->removeEventFilter(this);
    applyClient(m_window, m_outer, frameOf(m_window));
    if (m_hasState)
        m_window->setWindowState(m_state);
    deleteLater();
    setParent(nullptr);
}
