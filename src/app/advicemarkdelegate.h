#pragma once

#include "finding.h"

#include <QPixmap>
#include <QStyledItemDelegate>
#include <array>

// Draws the configuration tree's rows as usual, with a small mark between the images and the text
// of an option that carries advice: a red disc for an illegal combination, an amber triangle for a
// warning, a blue disc for a note. Right of the images it stays in view however long the option's
// text, which the narrow tree pane often cuts off. Every option row keeps room for the mark whether
// it has one or not, so the texts of a setting's options line up, the column keeps its width as
// the choices change and nothing has to be measured again.
class AdviceMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The item data: absent on rows that never carry a mark, else 0 (no mark) or 1 + Severity.
    static constexpr int MarkRole = Qt::UserRole + 2;
    static constexpr int MarkSize = 14;
    static constexpr int Gap = 4;

    explicit AdviceMarkDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    static QVariant markData(const QList<Finding> &advice);
    static QPixmap paintMark(Severity severity, qreal devicePixelRatio);
    // Painted once per severity and pixel ratio.
    QPixmap mark(Severity severity, qreal devicePixelRatio) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    // The images' room is widened by the mark's, the images keeping their place at its left.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    mutable std::array<QPixmap, 3> m_marks;
};
