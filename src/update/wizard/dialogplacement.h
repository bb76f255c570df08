#pragma once

class QWidget;

// Moves a top-level window so that its frame is centred on the screen it is on (the primary
// screen when it has none yet).
void centreOnScreen(QWidget *window);

// Centres a top-level window on another window; on the screen when that is null or hidden.
void centreOnWindow(QWidget *window, const QWidget *on);
