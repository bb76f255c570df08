#pragma once

#include <QObject>
#include <QRect>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OuterBounds(QWidget *window, const QRect &outer);
    static OuterBounds *pending(const QWidget *window);
    void finish();

    QWidget *m_window;
    QRect m_outer;
    bool m_hasState = false;
    Qt::WindowStates m_state;
};
