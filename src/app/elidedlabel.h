#pragma once

#include <QLabel>
#include <QString>

// A one-line label that never asks its layout for the room its text needs: a text wider than the
// label ends in an ellipsis, and the whole text is its tooltip. In a status bar it keeps a long
// line from setting the window's minimum width.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
