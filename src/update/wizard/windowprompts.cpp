/*
 * Implements the update component's prompt interface with Qt widgets. Each message box, question
 * and dialog is built on the stack, run modally with exec over whatever window is modal or active
 * at that moment, and destroyed when the call returns. The progress window is the one object that
 * outlives a call: the first openProgress creates it, later calls reuse it, closeProgress only
 * hides it, and it is deleted with this object.
 */
#include "windowprompts.h"

#include "htmldialog.h"
#include "logindialog.h"
#include "progressform.h"
#include "updatetextdialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// An open modal dialog comes first so that a new box stacks on top of it rather than behind it.
// When neither kind of window exists the result is null and the box opens without a parent.
QWidget *ownerWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Information only breaks out of the switch, so the single return after it also covers any value
// outside the three listed.
QMessageBox::Icon iconOf(UpdatePrompts::BoxKind kind)
{
    switch (kind) {
    case UpdatePrompts::BoxKind::Confirmation:
        return QMessageBox::Question;
    case UpdatePrompts::BoxKind::Error:
        return QMessageBox::Critical;
    case UpdatePrompts::BoxKind::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

WindowPrompts::WindowPrompts() = default;

WindowPrompts::~WindowPrompts()
{
    // m_progress is a QPointer, so a form that was already destroyed with its parent window reads
    // as null here and the delete does nothing.
    delete m_progress;
}

void WindowPrompts::showMessage(const QString &text, BoxKind kind)
{
    QMessageBox box(iconOf(kind), QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    ownerWindow());
    box.exec();
}

bool WindowPrompts::askYesNo(const QString &text, BoxKind kind)
{
    QMessageBox box(iconOf(kind), QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, ownerWindow());
    // Escape or the title bar's close button then count as No, so the function returns true only
    // for an explicit Yes.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<UpdatePrompts::Login> WindowPrompts::askLogin(const QString &caption)
{
    LoginDialog dialog(caption, ownerWindow());
    // A rejected or closed dialog gives no value, so the caller can tell a cancelled login from an
    // empty name and password.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Login{dialog.UserName->text(), dialog.Password->text()};
}

void WindowPrompts::showHtmlDialog(const QString &url)
{
    HtmlDialog dialog(url, ownerWindow());
    dialog.exec();
}

bool WindowPrompts::showWhatsNew(const WhatsNewDialog &texts)
{
    UpdateTextDialog dialog(texts, ownerWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool WindowPrompts::showLicence(const LicenceDialog &texts)
{
    UpdateTextDialog dialog(texts, ownerWindow());
    dialog.exec();
    // The licence answer comes from the dialog's own accepted() rather than from exec's result
    // code, unlike the what's-new dialog above.
    return dialog.accepted();
}

void WindowPrompts::openProgress()
{
    if (!m_progress)
        m_progress = new TProgressForm(ownerWindow());
    m_progress->show();
}

void WindowPrompts::updateProgress(const QString &caption, const QString &label, qint64 pos,
                                   qint64 size)
{
    // Updates that arrive before openProgress, or after the form is gone, are dropped.
    if (!m_progress)
        return;
    m_progress->setWindowTitle(caption);
    m_progress->FLabel->setText(label);
    setProgressBar(m_progress->FProgressBar, pos, size);
}

void WindowPrompts::closeProgress()
{
    if (m_progress)
        m_progress->hide();
}

void WindowPrompts::processEvents()
{
    QApplication::processEvents();
}

TProgressForm *WindowPrompts::progressForm() const
{
    return m_progress;
}
