#pragma once

#include <QLabel>
#include <QTimer>

// A hint window: a borderless tool-tip-coloured label that shows one text at a given screen
// position for a given time. Unlike QToolTip it is placed exactly where asked and hides only when
// its owner says so or its time is up.
class HintWindow : public QLabel {
    Q_OBJECT
public:
    explicit HintWindow(QWidget *parent = nullptr);

    // Shows `text` with the window's top-left corner at the screen position `at`, for `msecs` ms.
    void showHint(const QString &text, const QPoint &at, int msecs);
    void hideHint();

private:
    QTimer m_timeout;
};
