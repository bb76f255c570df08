#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// The outer bounds (frame included) of a top-level window. A window that is being shown has no
// frame yet: its window manager adds one when it maps the window. Bounds set in that moment are
// applied as client bounds at once and corrected when the window is first exposed, with the
// frame the window manager gave it; a window state set meanwhile waits for that correction, so
// that a maximised window is restored to the corrected bounds.
class OuterBounds : public QObject {
    Q_OBJECT
public:
    static QRect get(const QWidget *window);
    static void set(QWidget *window, const QRect &outer);
    static void setState(QWidget *window, Qt::WindowStates state);
    // Keeps the outer bounds inside the available area of the window's screen, as fitted() does;
    // a window being shown is fitted once its frame is known. A window that fits is left where it
    // is, also where the window manager chose to place it.
    static void fitToScreen(QWidget *window);
    // `outer` moved into `available`; when it is larger, shrunk to fit with its width and height in
    // the same ratio (not below `minimum`) and centred.
    static QRect fitted(const QRect &outer, const QRect &available, const QSize &minimum);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OuterBounds(QWidget *window, const QRect &outer);
    static OuterBounds *pending(const QWidget *window);
    void finish();

    QWidget *m_window;
    QRect m_outer; // invalid: the window's own bounds with its frame
    bool m_fit = false;
    bool m_hasState = false;
    Qt::WindowStates m_state;
};
