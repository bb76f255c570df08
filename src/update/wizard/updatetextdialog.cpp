/*
 * Builds the what's-new and licence dialogs on a shared base. build gives the window a fixed
 * square size and a read-only text box that leaves a 60-pixel strip below it. Each constructor
 * then lays out its controls in that strip, with the push buttons right-aligned to the box's edge.
 * The licence variant adds two radio buttons with not-accept preselected, and accepted reads the
 * answer from them.
 */
#include "updatetextdialog.h"

#include "dialogplacement.h"
#include "updatetext.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {
constexpr int dialogSize = 400;
constexpr int margin = 10;
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 25;
} // namespace

UpdateTextDialog::UpdateTextDialog(const UpdatePrompts::WhatsNewDialog &texts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WhatsNewDialog"));
    build(texts.caption, texts.text, texts.rtf);
    // Buttons sit one margin below the box. In a 400-pixel dialog the box spans y 10 to 349, so y
    // is 360.
    const int y = Memo->geometry().bottom() + 1 + margin;
    CancelButton = button(texts.cancelButton);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Cancel's right edge lines up with the box's. right() is 389, so Cancel starts at 315, and
    // OK, one margin to its left, starts at 230.
    CancelButton->move(Memo->geometry().right() + 1 - buttonWidth, y);
    OkButton = button(texts.okButton);
    OkButton->move(CancelButton->x() - margin - buttonWidth, y);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

UpdateTextDialog::UpdateTextDialog(const UpdatePrompts::LicenceDialog &texts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LicenceDialog"));
    build(texts.caption, texts.text, texts.rtf);
    const int y = Memo->geometry().bottom() + 1 + margin;
    OkButton = button(texts.okButton);
    OkButton->move(Memo->geometry().right() + 1 - buttonWidth, y);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    AcceptButton = new QRadioButton(texts.acceptButton, this);
    AcceptButton->setObjectName(QStringLiteral("AcceptButton"));
    AcceptButton->adjustSize();
    // The radio button is vertically centred on the button row, using its own adjusted height.
    AcceptButton->move(margin, y + (buttonHeight - AcceptButton->height()) / 2);
    NotAcceptButton = new QRadioButton(texts.notAcceptButton, this);
    NotAcceptButton->setObjectName(QStringLiteral("NotAcceptButton"));
    NotAcceptButton->adjustSize();
    // Accept starts at margin, so this leaves a 10-pixel gap between the two radio buttons.
    NotAcceptButton->move(AcceptButton->width() + 20, AcceptButton->y());
    // Preselecting not-accept means accepted() stays false unless accept is chosen.
    NotAcceptButton->setChecked(true);
}

bool UpdateTextDialog::accepted() const
{
    // AcceptButton is null in the what's-new dialog, so the answer there is always false.
    return AcceptButton && AcceptButton->isChecked();
}

void UpdateTextDialog::build(const QString &caption, const QByteArray &text, bool rtf)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(dialogSize, dialogSize);
    Memo = new QTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(margin, margin, width() - 2 * margin, height() - 60);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    showUpdateText(Memo, text, rtf);
    centreOnScreen(this);
}

QPushButton *UpdateTextDialog::button(const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    // Only the size is set here; each constructor positions its buttons.
    b->resize(buttonWidth, buttonHeight);
    return b;
}
