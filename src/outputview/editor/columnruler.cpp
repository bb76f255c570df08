#include "columnruler.h"

#include "syntaxpainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

// Draws a character-column ruler above the plain-text editor. It has a tick for every column,
// longer ticks every 5 and numbers every 10, counted from 1. It scrolls with the text and shades
// the caret's column.
ColumnRuler::ColumnRuler(QPlainTextEdit *editor) : QWidget(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("ColumnRuler"));
    setAutoFillBackground(true);
}

int ColumnRuler::preferredHeight() const
{
    // Room for the numbers plus the ticks below them.
    return QFontMetrics(font()).height() + 6;
}

void ColumnRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = syntaxScheme(); // the ruler is part of the editor's page
    p.fillRect(rect(), pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);

    const qreal charWidth = QFontMetricsF(m_editor->font()).horizontalAdvance(QLatin1Char('0'));
    // A font with no width for '0' leaves only the background and the bottom line.
    if (charWidth <= 0)
        return;
    // Screen x of column 0: the document margin minus the horizontal scroll.
    const qreal left = m_editor->document()->documentMargin() - m_editor->horizontalScrollBar()->value();
    const int caretColumn = m_editor->textCursor().positionInBlock();

    const QFontMetrics fm(font());
    // Columns scrolled off the left are skipped. With a width of 8, a margin of 4 and a scroll of
    // 100, left is -96 and drawing starts at column 12, at x = 0.
    const int firstColumn = std::max(0, static_cast<int>(-left / charWidth));
    for (int column = firstColumn;; ++column) {
        const qreal x = left + column * charWidth;
        if (x > width())
            break;
        const int number = column + 1; // columns are numbered from 1, as the comment column is
        if (column == caretColumn)
            p.fillRect(QRectF(x, 0, charWidth, height() - 1), pal.color(QPalette::Midlight));
        p.setPen(pal.color(QPalette::ButtonText));
        const int bottom = height() - 2;
        if (number % 10 == 0) {
            const QString label = QString::number(number);
            const qreal center = x + charWidth / 2;
            p.drawText(QPointF(center - fm.horizontalAdvance(label) / 2.0, fm.ascent() + 1), label);
            p.drawLine(QPointF(center, bottom - 3), QPointF(center, bottom));
        } else if (number % 5 == 0) {
            p.drawLine(QPointF(x + charWidth / 2, bottom - 3), QPointF(x + charWidth / 2, bottom));
        } else {
            p.drawLine(QPointF(x + charWidth / 2, bottom - 1), QPointF(x + charWidth / 2, bottom));
        }
    }
}
