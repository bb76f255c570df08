/*
 * Manages smart tags, which are small windows placed on an editor's viewport at text positions.
 * Binding an editor installs event filters on it and its viewport and connects to text changes and
 * scrolling. Mouse moves then show or hide the tags whose style hides them out of range, Escape
 * can clear all tags, and edits drop tags marked delete-on-change. Pressing a tag runs the click
 * callback and its popup menu; tags removed during a press are hidden, and their deletion waits
 * until the outermost press ends. A tag in a non-normal state lays its highlight range over the
 * text through the painter's overlay.
 */
#include "smarttagmanager.h"

#include "smarttagwnd.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

TSmartTagManager::TSmartTagManager(QObject *parent) : QObject(parent) {}

TSmartTagManager::~TSmartTagManager()
{
    // The tags belong to the editor's text area; without their manager they cannot paint.
    std::vector<TSmartTagWnd *> tags;
    // Swapped out first because deleting a tag fires its destroyed handler, which erases from
    // m_tags, so the loop must not walk that vector.
    tags.swap(m_tags);
    // Tags removed during a press are no longer in m_tags; those still alive are deleted too.
    for (const QPointer<TSmartTagWnd> &tag : m_removedDuringPress)
        if (tag)
            tags.push_back(tag);
    for (TSmartTagWnd *tag : tags)
        delete tag;
}

SyntaxMemo *TSmartTagManager::Editor() const
{
    return m_editor;
}

void TSmartTagManager::setEditor(SyntaxMemo *editor)
{
    if (editor == m_editor)
        return;
    // Existing tags sit on the old viewport, so they go before the switch.
    Clear();
    for (const QMetaObject::Connection &c : m_editorConnections)
        disconnect(c);
    m_editorConnections.clear();
    if (m_editor) {
        m_editor->removeEventFilter(this);
        m_viewport->removeEventFilter(this);
    }
    m_editor = editor;
    m_viewport = editor ? editor->viewport() : nullptr;
    if (!editor)
        return;
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    // Without tracking, the viewport gets mouse moves only while a button is held, and
    // out-of-range tags would not follow the pointer.
    editor->viewport()->setMouseTracking(true);
    m_editorConnections = {
        connect(editor->document(), &QTextDocument::contentsChange, this,
                &TSmartTagManager::textChanged),
        // Queued: the text area moves its children along with the scrolled text after the
        // scroll bars report; the tags are then placed from their text positions again.
        connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &TSmartTagManager::updatePositions, Qt::QueuedConnection),
        connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &TSmartTagManager::updatePositions, Qt::QueuedConnection),
    };
}

TSmartTagWnd *TSmartTagManager::Add(int styleIndex, int textOffset, int highlightStart,
                                    int highlightLength)
{
    // Returns null without an editor or for a style index outside Styles.
    if (!m_editor || styleIndex < 0 || styleIndex >= int(Styles.size()))
        return nullptr;
    auto *tag = new TSmartTagWnd(this, styleIndex, m_editor->viewport());
    m_tags.push_back(tag);
    // The editor deletes its children, the tags among them, before it reports its own end.
    connect(tag, &QObject::destroyed, this, [this, tag] { std::erase(m_tags, tag); });
    const QTextBlock block = m_editor->document()->findBlock(std::max(0, textOffset));
    // A negative offset counts as 0; the column is the offset within its block.
    tag->setTextPos(block.blockNumber(), std::max(0, textOffset - block.position()));
    tag->HighlightStart = highlightStart;
    tag->HighlightLength = highlightLength;
    if (Styles[size_t(styleIndex)].HideOutOfRange) {
        // A tag that hides out of range starts visible only if the pointer is already over its
        // range.
        const QPoint pointer = m_editor->viewport()->mapFromGlobal(QCursor::pos());
        showInRange(tag, offsetAt(pointer));
    } else {
        tag->show();
    }
    return tag;
}

void TSmartTagManager::Clear()
{
    // remove erases the tag from m_tags, so taking the last one each time ends the loop.
    while (!m_tags.empty())
        remove(m_tags.back());
}

void TSmartTagManager::remove(TSmartTagWnd *tag)
{
    std::erase(m_tags, tag);
    // A non-normal tag with a highlight had set the painter's overlay, which is cleared here.
    if (tag->state() != TSmartTagWnd::Normal && tag->HighlightLength > 0 && m_editor)
        m_editor->syntaxPainter()->setOverlay(0, 0, nullptr);
    tag->hide();
    // During a press the tag may still be used after the callback or menu returns, so it is kept
    // behind a guard until the press ends.
    if (m_pressDepth > 0)
        m_removedDuringPress.emplace_back(tag);
    else
        tag->deleteLater();
}

QPoint TSmartTagManager::anchorPoint(int line, int column) const
{
    if (!m_editor)
        return {};
    const QTextBlock block = m_editor->document()->findBlockByNumber(line);
    if (!block.isValid())
        return {};
    QTextCursor c(block);
    // The column is clamped to the last position before the block's end. The point returned is the
    // bottom-left of the caret rectangle there, or (0, 0) for a missing line.
    c.setPosition(block.position() + std::min(column, block.length() - 1));
    const QRect r = m_editor->cursorRect(c);
    return {r.left(), r.top() + r.height()};
}

int TSmartTagManager::offsetAt(const QPoint &viewportPos) const
{
    return m_editor->cursorForPosition(viewportPos).position();
}

void TSmartTagManager::showInRange(TSmartTagWnd *tag, int offset)
{
    const int start = tag->HighlightStart;
    // Both ends count: a start of 10 and a length of 5 show the tag for offsets 10 to 15.
    tag->setVisible(offset >= start && offset - start <= tag->HighlightLength);
}

void TSmartTagManager::updatePositions()
{
    for (TSmartTagWnd *tag : m_tags)
        tag->updatePosition();
}

void TSmartTagManager::textChanged(int, int, int)
{
    // The painter restyling blocks is no change of the text.
    if (!m_editor || m_editor->syntaxPainter()->isRestyling())
        return;
    // Iterates a copy, because remove erases from m_tags.
    for (TSmartTagWnd *tag : std::vector<TSmartTagWnd *>(m_tags))
        if (tag->style().DeleteOnChange)
            remove(tag);
}

bool TSmartTagManager::eventFilter(QObject *watched, QEvent *event)
{
    // While the editor is destroyed it still sends events here but is no longer a SyntaxMemo, so
    // nothing below converts m_editor before the event is known to be one a live editor sends.
    if (m_editor.isNull())
        return false;
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseMove && !m_tags.empty()) {
            const auto *move = static_cast<QMouseEvent *>(event);
            const int offset = offsetAt(move->position().toPoint());
            for (TSmartTagWnd *tag : m_tags)
                if (tag->style().HideOutOfRange)
                    showInRange(tag, offset);
        } else if (event->type() == QEvent::Resize) {
            updatePositions();
        }
    } else if (event->type() == QEvent::KeyPress && watched == m_editor) {
        if (ClearOnEscape && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            Clear();
    }
    // Events are always passed on.
    return false;
}

void TSmartTagManager::stateChanged(TSmartTagWnd *tag)
{
    if (tag->HighlightLength <= 0 || !m_editor)
        return;
    SyntaxPainter *painter = m_editor->syntaxPainter();
    if (tag->state() == TSmartTagWnd::Normal)
        painter->setOverlay(0, 0, nullptr);
    else
        painter->setOverlay(tag->HighlightStart, tag->HighlightStart + tag->HighlightLength,
                            &HltStyle);
}

void TSmartTagManager::pressed(TSmartTagWnd *tag, Qt::MouseButton button)
{
    ++m_pressDepth;
    // The depth counter covers presses nested through the menu's own event loop.
    tag->setState(TSmartTagWnd::Pressed);
    if (OnSmartTagClick)
        OnSmartTagClick(this, tag, button);
    if (QMenu *menu = tag->style().PopupMenu) {
        menu->exec(tag->mapToGlobal(QPoint(0, tag->height())));
        tag->setState(TSmartTagWnd::Normal);
    }
    if (--m_pressDepth == 0) {
        for (const QPointer<TSmartTagWnd> &gone : m_removedDuringPress)
            if (gone)
                gone->deleteLater();
        m_removedDuringPress.clear();
    }
}
