#include "mcucombobox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

McuComboBox::McuComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Queued, so that the list opens on the text as completed by the key that was typed.
    connect(lineEdit(), &QLineEdit::textEdited, this, &McuComboBox::dropDownOnTyping,
            Qt::QueuedConnection);
}

void McuComboBox::showPopup()
{
    if (!m_watchingList) {
        // Watched from the first drop-down on: asking for the list makes its pop-up window, whose
        // layout costs a font of its own, and nothing needs it until then. A pick, Escape, a click
        // outside and hidePopup() all close the list by hiding that window.
        view()->installEventFilter(this);
        view()->window()->installEventFilter(this);
        m_watchingList = true;
    }
    QLineEdit *edit = lineEdit();
    const bool typing = edit->hasFocus();
    const int cursor = edit->cursorPosition();
    const int start = edit->selectionStart();
    const int length = int(edit->selectedText().size());
    emit dropDown();
    QComboBox::showPopup();
    if (typing) {
        // The open list takes the focus; the text keeps it, so its completion carries on.
        edit->setFocus(Qt::PopupFocusReason);
        if (start >= 0 && cursor == start)
            edit->setSelection(start + length, -length);
        else if (start >= 0)
            edit->setSelection(start, length);
        else
            edit->setCursorPosition(cursor);
    }
    highlightText();
}

void McuComboBox::dropDownOnTyping()
{
    if (lineEdit()->hasFocus() && !view()->isVisible())
        showPopup();
}

void McuComboBox::highlightText()
{
    const QString text = lineEdit()->text();
    int row = findText(text, Qt::MatchFixedString);
    if (row < 0 && !text.isEmpty())
        row = findText(text, Qt::MatchStartsWith);
    if (row < 0) {
        view()->selectionModel()->clearCurrentIndex();
        view()->clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
    view()->setCurrentIndex(index);
    view()->scrollTo(index);
}

void McuComboBox::takeHighlighted()
{
    const QModelIndex index = view()->currentIndex();
    if (!view()->isVisible() || !index.isValid())
        return;
    lineEdit()->setText(index.data().toString());
    lineEdit()->selectAll();
}

// The open list holds the keyboard; what the user types still belongs to the text.
bool McuComboBox::forwardToEdit(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list moves its highlight, then the text shows the entry that Enter would load.
        if (event->type() == QEvent::KeyPress && !(key->modifiers() & Qt::AltModifier))
            QTimer::singleShot(0, this, &McuComboBox::takeHighlighted);
        return false;
    case Qt::Key_F4:
        return false; // closing the list on the highlighted entry
    case Qt::Key_Escape:
        if (event->type() == QEvent::KeyPress)
            hidePopup();
        event->accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (event->type() != QEvent::KeyPress)
            return true;
        // The key goes down in the box while its list is still open, and the list closes
        // after it; the list is hidden first, so that what the key starts runs without it.
        m_holdCloseUp = true;
        hidePopup();
        m_holdCloseUp = false;
        QApplication::sendEvent(lineEdit(), event);
        emit closeUp();
        return true;
    default:
        if (event->type() == QEvent::ShortcutOverride)
            return QApplication::sendEvent(lineEdit(), event);
        QApplication::sendEvent(lineEdit(), event);
        highlightText();
        return true;
    }
}

bool McuComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return forwardToEdit(event);
    if (watched == view()->window() && event->type() == QEvent::Hide && !m_holdCloseUp)
        emit closeUp();
    return QComboBox::eventFilter(watched, event);
}
