/*
 * Centres top-level windows by moving their frame geometry, so the borders and title bar count in
 * the centring.
 */
#include "dialogplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void centreOnWindow(QWidget *window, const QWidget *on)
{
    if (!on || !on->isVisible()) {
        centreOnScreen(window);
        return;
    }
    // Only the centre is matched, so a window larger than the target simply overhangs it.
    QRect frame = window->frameGeometry();
    frame.moveCenter(on->frameGeometry().center());
    window->move(frame.topLeft());
}
