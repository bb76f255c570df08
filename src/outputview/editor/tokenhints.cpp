#include "tokenhints.h"

#include "hintwindow.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTextBlock>

TokenHints::TokenHints(SyntaxMemo *memo)
    : QObject(memo), m_memo(memo), m_viewport(memo->viewport()), m_window(new HintWindow(memo))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayBefore);
    connect(&m_timer, &QTimer::timeout, this, &TokenHints::timerFired);
    memo->viewport()->setMouseTracking(true);
    memo->viewport()->installEventFilter(this);
}

TokenHints::~TokenHints() = default;

bool TokenHints::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (!m_window->isVisible() || !m_area.contains(pos)) {
            m_window->hideHint();
            m_timer.start(DelayBefore);
        }
    }
    return false;
}

int TokenHints::characterAt(const QPoint &pos) const
{
    // The nearest character boundary, then the character on the pointer's side of it.
    QTextCursor c = m_memo->cursorForPosition(pos);
    const QRect boundary = m_memo->cursorRect(c);
    if (pos.y() < boundary.top() || pos.y() > boundary.bottom())
        return -1; // below the last line
    const QTextBlock block = c.block();
    int column = c.positionInBlock();
    if (pos.x() < boundary.left())
        --column;
    if (column < 0 || column >= block.length() - 1)
        return -1; // left of the text, or at or past the end of the line
    return block.position() + column;
}

QRect TokenHints::textArea(int start, int end) const
{
    QTextCursor c(m_memo->document());
    c.setPosition(start);
    QRect area = m_memo->cursorRect(c);
    c.setPosition(end);
    return area.united(m_memo->cursorRect(c));
}

void TokenHints::timerFired()
{
    m_timer.stop();
    QWidget *viewport = m_memo->viewport();
    const QPoint pointer = viewport->mapFromGlobal(QCursor::pos());
    if (!viewport->isVisible() || !viewport->rect().contains(pointer) || !ShowTokens)
        return;
    // A smart tag covers the text below its token: resting on it is no rest on that text.
    if (viewport->childAt(pointer))
        return;
    const int offset = characterAt(pointer);
    if (offset < 0 || !m_memo->lexer())
        return;
    BackgroundAnalysis &analysis = m_memo->syntaxPainter()->analysis();
    // A block rule may restyle a token when the ones after it on its line arrive.
    const QTextBlock line = m_memo->document()->findBlock(offset);
    analysis.ensureAnalyzed(line.position() + line.length());
    const int index = analysis.analysis().TokenAtPos(offset);
    if (index < 0 || !OnGetTokenHint)
        return;
    const SyntaxToken token = analysis.analysis().tokens()[size_t(index)];
    QString hint;
    OnGetTokenHint(m_memo, index, hint);
    if (hint.isEmpty())
        return;
    const bool oneLine = m_memo->document()->findBlock(token.start) ==
                         m_memo->document()->findBlock(std::max<int>(token.start, token.end - 1));
    QRect area = textArea(token.start, token.end);
    if (!oneLine) // the whole width of the lines it spans
        area = QRect(0, area.top(), viewport->width(), area.height());
    QPoint at;
    if (oneLine) {
        at = area.bottomLeft() + QPoint(0, 1);
    } else {
        const QRect pointerLine = m_memo->cursorRect(m_memo->cursorForPosition(pointer));
        at = QPoint(pointer.x(), pointerLine.bottom() + 1);
    }
    m_area = area;
    m_window->showHint(hint, viewport->mapToGlobal(at), TimeTokens);
}
