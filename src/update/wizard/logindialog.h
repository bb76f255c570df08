#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The server login dialog: user name and password (shown as '*'), OK and Cancel.
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    explicit LoginDialog(const QString &caption, QWidget *parent = nullptr);

    QLineEdit *UserName;
    QLineEdit *Password;
    QPushButton *OKButton;
    QPushButton *CancelButton;
};
