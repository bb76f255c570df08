#include "hintwindow.h"

#include <QGuiApplication>
#include <QScreen>

// Sets up a tool-tip-coloured label that shows without taking focus and hides itself when its
// single-shot timer fires.
HintWindow::HintWindow(QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    setObjectName(QStringLiteral("HintWindow"));
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &HintWindow::hideHint);
}

void HintWindow::showHint(const QString &text, const QPoint &at, int msecs)
{
    setText(text);
    // Sized to the new text first, so the clamping below uses its real size.
    adjustSize();
    QPoint pos = at;
    // Kept on the screen it belongs to, as far as it fits.
    if (const QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        // Clamped to the free area: with an area spanning x 0 to 1919 and a width of 200, a
        // request at 1800 moves to 1720.
        pos.setX(std::max(area.left(), std::min(pos.x(), area.right() + 1 - width())));
        pos.setY(std::max(area.top(), std::min(pos.y(), area.bottom() + 1 - height())));
    }
    move(pos);
    show();
    raise();
    m_timeout.start(msecs);
}

void HintWindow::hideHint()
{
    m_timeout.stop();
    hide();
}
