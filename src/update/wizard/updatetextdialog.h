#pragma once

#include "updateprompts.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTextEdit;

// The component's own what's-new and licence dialogs (used when an update runs without the
// wizard): the text read-only with word wrap, and below it OK/Cancel, or the accept/not-accept
// radio buttons with OK.
class UpdateTextDialog : public QDialog {
    Q_OBJECT

public:
    explicit UpdateTextDialog(const UpdatePrompts::WhatsNewDialog &texts,
                              QWidget *parent = nullptr);
    explicit UpdateTextDialog(const UpdatePrompts::LicenceDialog &texts, QWidget *parent = nullptr);

    // The licence dialog's answer: "accept" is checked.
    bool accepted() const;

    QTextEdit *Memo = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;  // what's-new dialog only
    QRadioButton *AcceptButton = nullptr; // licence dialog only
    QRadioButton *NotAcceptButton = nullptr;

private:
    void build(const QString &caption, const QByteArray &text, bool rtf);
    QPushButton *button(const QString &caption);
};
