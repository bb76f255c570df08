/*
 * Builds the fixed-size login dialog with absolute pixel geometry: a banner picture across the
 * top, two labelled line edits, and OK and Cancel buttons wired to accept and reject. UserName and
 * Password are public members, so their text can still be read after the dialog is accepted.
 */
#include "logindialog.h"

#include "billboard.h"
#include "dialogplacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LoginDialog::LoginDialog(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(caption);
    // The customize hint with only the title, system menu and close hints listed leaves out the
    // minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(320, 189);

    auto *banner = new QLabel(this);
    banner->setGeometry(0, 0, 320, 60);
    // The banner picture is drawn at exactly the label's size, so it fills the strip above the
    // fields.
    banner->setPixmap(drawLoginBanner(QSize(320, 60)));

    UserName = new QLineEdit(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setGeometry(104, 80, 200, 21);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setGeometry(104, 112, 200, 21);
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    // The '&' makes Alt+U and Alt+P shortcuts, and setBuddy sends each shortcut's focus to the
    // matching line edit.
    auto *userLabel = new QLabel(QStringLiteral("&User name: "), this);
    userLabel->setGeometry(16, 80, 86, 21);
    userLabel->setBuddy(UserName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setGeometry(16, 112, 86, 21);
    passwordLabel->setBuddy(Password);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(148, 152, 75, 25);
    // As the default button, OK is clicked when Enter is pressed in either field, which accepts
    // the dialog.
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(229, 152, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Focus starts on the user name. Centring comes last, once the fixed size is set.
    UserName->setFocus();
    centreOnScreen(this);
}
