#include "foldgutter.h"

#include "syntaxpainter.h"

#include <QMouseEvent>
#include <QPainter>

// A strip beside the editor where the syntax painter draws its fold marks. It repaints whenever
// the folds change and toggles the fold of the line under a left click.
FoldGutter::FoldGutter(SyntaxPainter *painter, QWidget *parent) : QWidget(parent), m_painter(painter)
{
    setObjectName(QStringLiteral("FoldGutter"));
    setCursor(Qt::ArrowCursor);
    connect(painter, &SyntaxPainter::foldsChanged, this, qOverload<>(&QWidget::update));
}

void FoldGutter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &scheme = syntaxScheme();
    p.fillRect(rect(), scheme.color(QPalette::Base));
    p.setPen(scheme.color(QPalette::Midlight));
    p.drawLine(width() - 1, 0, width() - 1, height());
    // The last pixel column holds the border, so the painter gets one pixel less.
    m_painter->paintGutter(p, width() - 1);
}

void FoldGutter::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to QWidget's default handling.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int line = m_painter->lineAt(int(event->position().y()));
    if (line >= 0)
        m_painter->toggleFold(line);
}
