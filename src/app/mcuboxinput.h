#pragma once

#include <QObject>

class McuComboBox;

// Turns the MCU box's input into the window's events: the focus entering the box, a key pressed
// in it, and a pick from its open list. It also keeps the mouse wheel from stepping through the
// devices of the closed box.
class McuBoxInput : public QObject {
    Q_OBJECT
public:
    explicit McuBoxInput(McuComboBox *box);

    // The list has just closed; a pick the box reports within the same event counts as a change.
    void listClosed();

signals:
    void entered();
    void keyPressed(int key);
    void picked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    McuComboBox *m_box;
    bool m_listClosing = false;
};
