#include "mcuboxinput.h"

#include "mcucombobox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

McuBoxInput::McuBoxInput(McuComboBox *box) : m_box(box)
{
    // Only a pick from the open list counts as a change: the box also reports "activated" when
    // the focus leaves with a listed name typed in, and text set from code must not load either.
    connect(box, &QComboBox::textActivated, this, [this] {
        if (m_listClosing) {
            m_listClosing = false;
            emit picked();
        }
    });
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
}

void McuBoxInput::listClosed()
{
    // A pick is reported right after the list closes, within the same event.
    m_listClosing = true;
    QTimer::singleShot(0, this, [this] { m_listClosing = false; });
}

bool McuBoxInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box && watched != m_box->lineEdit())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        emit entered();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        emit keyPressed(key);
        // Enter is fully handled here: the box must not report it as a pick as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
        break;
    }
    case QEvent::Wheel:
        // Scrolling over the closed box would step through devices, loading each one.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
