#pragma once

#include <QComboBox>

// The MCU box: an editable combo box whose list drops down by itself when the user starts typing,
// and which reports its list dropping down and closing up.
class McuComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit McuComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    void dropDown();
    void closeUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropDownOnTyping();
    void highlightText();
    void takeHighlighted();
    bool forwardToEdit(QEvent *event);

    bool m_holdCloseUp = false;
    bool m_watchingList = false;
};
