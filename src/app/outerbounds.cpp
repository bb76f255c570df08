/*
 * Reads and sets the frame-inclusive bounds of a top-level window. While a shown window is not yet
 * exposed, a single OuterBounds child of the window records the target bounds, a fit request and a
 * window state. It applies them in finish() on the window's first exposure. Each static call first
 * looks for that child through pending() and updates it, so a window never gets a second one.
 * Client geometry is always the outer rectangle minus the frame margins, grown to the window's
 * minimum size.
 */
#include "outerbounds.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QtMath>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// Shown but not yet mapped by the window manager: its frame is still unknown.
bool awaitingFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    // Before the native window exists the handle is null, and the window is then not treated as
    // waiting for its frame.
    return window->isVisible() && handle && !handle->isExposed();
}

void applyClient(QWidget *window, const QRect &outer, const QMargins &frame)
{
    const QRect client = outer.marginsRemoved(frame);
    // Growing to the minimum size keeps the top-left corner, so the resulting outer bounds can be
    // larger than the requested rectangle.
    window->setGeometry(QRect(client.topLeft(), client.size().expandedTo(window->minimumSize())));
}

QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    // With no handle the margins are zero and the client bounds equal the outer bounds.
    return handle ? handle->frameMargins() : QMargins();
}

QRect availableArea(const QWidget *window, const QRect &outer)
{
    // The screen under the centre of the outer bounds is used, falling back to the window's own
    // screen. With neither, the empty result makes fittedToScreen leave the bounds unchanged.
    const QScreen *screen = QGuiApplication::screenAt(outer.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return {};
    // At a fractional scale the area's logical size is rounded up: its last logical pixel may lie
    // partly beyond the screen's edge.
    const qreal ratio = screen->devicePixelRatio();
    // At ratio 1.5 the area loses one pixel in width and height; at an integer ratio such as 2 it
    // stays as reported.
    return screen->availableGeometry().adjusted(0, 0, ratio == qFloor(ratio) ? 0 : -1,
                                                ratio == qFloor(ratio) ? 0 : -1);
}

// The outer bounds fitted to the screen; `outer` itself when they need no change.
QRect fittedToScreen(const QWidget *window, const QRect &outer, const QMargins &frame)
{
    const QRect available = availableArea(window, outer);
    // Bounds that already fit are returned as they are, so a window placed by the window manager
    // is not moved.
    if (available.isEmpty() || available.contains(outer))
        return outer;
    // The minimum client size plus the frame, so that fitted() never shrinks the client below the
    // window's minimum.
    const QSize minimum = window->minimumSize().grownBy(frame);
    return OuterBounds::fitted(outer, available, minimum);
}

} // namespace

OuterBounds::OuterBounds(QWidget *window, const QRect &outer)
    : QObject(window), m_window(window), m_outer(outer)
{
    // Only constructed after awaitingFrame() found a handle, so the handle is non-null here. The
    // window as parent is what lets pending() find this object.
    window->windowHandle()->installEventFilter(this);
}

OuterBounds *OuterBounds::pending(const QWidget *window)
{
    // The empty name matches any object, so this finds the first direct child of this type.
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
    // Applied at once with the frame known now (none while the window waits for its frame), and
    // corrected in finish().
    applyClient(window, outer, frameOf(window));
    // A window that is already exposed needs no correction, so no object is made for it.
    if (OuterBounds *p = pending(window))
        p->m_outer = outer;
    else if (awaitingFrame(window))
        new OuterBounds(window, outer);
}

void OuterBounds::setState(QWidget *window, Qt::WindowStates state)
{
    // Deferred, so that a maximised window is restored to the corrected bounds and not to the
    // uncorrected ones.
    if (OuterBounds *p = pending(window)) {
        p->m_hasState = true;
        p->m_state = state;
        return;
    }
    window->setWindowState(state);
}

void OuterBounds::fitToScreen(QWidget *window)
{
    if (OuterBounds *p = pending(window)) {
        p->m_fit = true;
    } else if (awaitingFrame(window)) {
        (new OuterBounds(window, QRect()))->m_fit = true;
    } else {
        const QRect outer = window->frameGeometry();
        const QRect fit = fittedToScreen(window, outer, frameOf(window));
        if (fit != outer)
            applyClient(window, fit, frameOf(window));
    }
}

QRect OuterBounds::fitted(const QRect &outer, const QRect &available, const QSize &minimum)
{
    QSize size = outer.size();
    if (size.width() > available.width() || size.height() > available.height()) {
        // For example, 2000x1000 into an available 1600x900 gives the scales 0.8 and 0.9. The
        // smaller one yields 1600x800, centred 50 pixels below the area's top.
        const double scale = std::min(double(available.width()) / size.width(),
                                      double(available.height()) / size.height());
        // Bounding comes after expanding, so the available size wins over the minimum.
        size = QSize(int(size.width() * scale), int(size.height() * scale))
                   .expandedTo(minimum)
                   .boundedTo(available.size());
        return {available.x() + (available.width() - size.width()) / 2,
                available.y() + (available.height() - size.height()) / 2, size.width(),
                size.height()};
    }
    QRect r = outer;
    // The upper limit keeps the right edge inside: with an available left of 0, right of 1919 and
    // a width of 800, the left edge is at most 1120. The limits stay ordered because the width
    // fits here.
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
    return r;
}

bool OuterBounds::eventFilter(QObject *watched, QEvent *event)
{
    // Expose is also sent when a window stops being exposed; only an exposed window finishes.
    if (event->type() == QEvent::Expose && m_window->windowHandle() == watched &&
        m_window->windowHandle()->isExposed())
        finish();
    // The event always goes on to the window.
    return false;
}

void OuterBounds::finish()
{
    // Removed first, so that finish() runs only once.
    m_window->windowHandle()->removeEventFilter(this);
    const QMargins frame = frameOf(m_window);
    const QRect own = m_window->frameGeometry();
    QRect outer = m_outer.isValid() ? m_outer : own;
    if (m_fit)
        outer = fittedToScreen(m_window, outer, frame);
    // With no target bounds and no fit change, the window keeps the place the window manager gave
    // it.
    if (m_outer.isValid() || outer != own)
        applyClient(m_window, outer, frame);
    if (m_hasState)
        m_window->setWindowState(m_state);
    deleteLater();
    // Unparented at once, so pending() stops finding this object before its deferred deletion.
    setParent(nullptr);
}
