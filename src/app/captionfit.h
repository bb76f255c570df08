#pragma once

#include <QHash>
#include <QObject>
#include <QRect>

class QWidget;

// Keeps the captions of a panel laid out at fixed design positions readable in any font: each
// label, check box and radio button (and each group box with its buttons) is widened to its text
// from its design bounds, and a neighbour to its right makes room, giving up width it can spare
// or else moving over. The panel's minimum width then holds all of them. Runs again whenever the
// panel's font or style changes.
class CaptionFit : public QObject {
    Q_OBJECT
public:
    explicit CaptionFit(QWidget *panel);

    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void grow(QWidget *widget, int width);
    void makeRoom(QWidget *widget);

    QWidget *m_panel;
    QHash<QWidget *, QRect> m_design;
    int m_designMinimumWidth;
};
