/*
 * A plain-text editor with syntax painting, a fold gutter, a column ruler and commands bound to
 * actions. Each action's enabled state follows undo, redo, selection, clipboard and read-only
 * changes. Line operations gather in a pending list between beginUpdate and endUpdate, and the
 * outermost endUpdate sets the text once and keeps that list as the shown lines. User edits from
 * keys, the input method, paste, drop, drag, cut, delete, indent and replace first ask the painter
 * whether their range touches read-only text, and beep instead of editing when it does. Search,
 * replace and go-to-line run through modal dialogs and remember the last request for Search Again.
 */
#include "syntaxmemo.h"

#include "columnruler.h"
#include "finddialog.h"
#include "foldgutter.h"
#include "gotolinedialog.h"
#include "incrementalsearchbar.h"
#include "installedfamily.h"
#include "replacedialog.h"
#include "syntaxmanager.h"
#include "syntaxpainter.h"
#include "tokenhints.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <vector>

namespace {

// Menu text, key bindings and key ownership for one command.
struct CommandInfo {
    const char *text;
    QList<QKeySequence> keys;
    bool nativeKeys; // QPlainTextEdit already handles these keys itself
};

const CommandInfo &commandInfo(SyntaxMemo::Command command)
{
    // The entries follow the order of the Command enum, which indexes them.
    static const std::array<CommandInfo, SyntaxMemo::CommandCount> info{{
        {"&Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, true},
        {"&Redo", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, true},
        {"Cu&t", {QKeySequence(Qt::CTRL | Qt::Key_X)}, true},
        {"&Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)}, true},
        {"&Paste", {QKeySequence(Qt::CTRL | Qt::Key_V)}, true},
        {"&Delete", {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, false},
        {"Select &All", {QKeySequence(Qt::CTRL | Qt::Key_A)}, true},
        {"&Indent", {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, false},
        // One binding only: X11 reports Shift+Tab as Backtab, which the shortcut map also tries as
        // Shift+Tab; a second binding that matches the same press makes the key ambiguous, and an
        // ambiguous key triggers nothing.
        {"&Unindent", {QKeySequence(Qt::SHIFT | Qt::Key_Tab)}, false},
        {"&Find...", {QKeySequence(Qt::CTRL | Qt::Key_F)}, false},
        {"Search Again", {QKeySequence(Qt::Key_F3)}, false},
        {"&Replace ...", {QKeySequence(Qt::CTRL | Qt::Key_R)}, false},
        {"Incremental Search", {QKeySequence(Qt::CTRL | Qt::Key_E)}, false},
        {"Find Current Word Next", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)}, false},
        {"Find Current Word Prior", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)}, false},
        {"Go to Line Number", {QKeySequence(Qt::ALT | Qt::Key_G)}, false},
    }};
    return info[command];
}

QTextDocument::FindFlags findFlags(const SearchRequest &request)
{
    // With no switch set, the search runs forward, ignores case and matches any substring.
    QTextDocument::FindFlags flags;
    if (request.caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (request.wholeWords)
        flags |= QTextDocument::FindWholeWords;
    if (request.backwards)
        flags |= QTextDocument::FindBackward;
    return flags;
}

// Whether the base editor takes a key as text to type (it does not for control keys).
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    // Format characters such as zero-width joiners count as typed whatever the modifiers.
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl and Ctrl+Shift chords are commands, not text.
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // Printable and private-use characters, a tab and a complete surrogate pair are typed; other
    // control characters are not.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c == QLatin1Char('\t') ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// Whether pasting or dropping this data would insert anything.
bool insertsText(const QMimeData *source)
{
    // Markdown data counts as inserting even when its plain text is empty.
    return source && (!source->text().isEmpty() || source->hasFormat(QStringLiteral("text/markdown")));
}

} // namespace

SyntaxMemo::SyntaxMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    QFont font(installedFamily(QStringLiteral("Courier New")));
    font.setPixelSize(13);
    font.setStyleHint(QFont::TypeWriter);
    // The type-writer hint and fixed pitch steer font matching towards a monospace face.
    font.setFixedPitch(true);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops fall every eight space advances of this font, measured from the face actually
    // chosen.
    setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
    // The page, caret and selection take the painter's scheme too, so no text lands on a background
    // it was not chosen for. An application style sheet outranks any palette, but not the widget's
    // own sheet.
    const QPalette &scheme = syntaxScheme();
    setPalette(scheme);
    setStyleSheet(
        QStringLiteral("SyntaxMemo { color: %1; background-color: %2; selection-color: %3; "
                       "selection-background-color: %4; }")
            .arg(scheme.color(QPalette::Text).name(), scheme.color(QPalette::Base).name(),
                 scheme.color(QPalette::HighlightedText).name(),
                 scheme.color(QPalette::Highlight).name()));

    // These are created before layoutRuler, which places the ruler, the gutter and the search bar.
    m_painter = new SyntaxPainter(this);
    m_gutter = new FoldGutter(m_painter, this);
    m_ruler = new ColumnRuler(this);
    m_incrementalSearch = new IncrementalSearchBar(this);
    m_hints = new TokenHints(this);
    layoutRuler();
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        // A scroll (dy not zero) repaints the whole gutter; otherwise only the band of rows that
        // changed.
        if (dy != 0)
            m_gutter->update();
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });

    createActions();
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // The shown-lines cache goes stale on every change except those endUpdate and clearAll
        // make themselves and the painter's own restyling.
        if (!m_settingText && !m_painter->isRestyling())
            m_shownValid = false;
    });
    connect(this, &QPlainTextEdit::undoAvailable, this, [this](bool on) {
        m_undoAvailable = on;
        updateActions();
    });
    connect(this, &QPlainTextEdit::redoAvailable, this, [this](bool on) {
        m_redoAvailable = on;
        updateActions();
    });
    connect(this, &QPlainTextEdit::selectionChanged, this, &SyntaxMemo::updateActions);
    connect(this, &QPlainTextEdit::textChanged, this, &SyntaxMemo::updateActions);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        m_ruler->update();
        updateActions();
    });
    // Asked once per clipboard change: asking an X11 clipboard owner is a round trip.
    const auto readClipboard = [this] {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        m_clipboardHasText = data && data->hasText();
        updateActions();
    };
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, readClipboard);
    // First asked once the event loop runs: the window does not wait on the owner to appear.
    QTimer::singleShot(0, this, readClipboard);
}

SyntaxMemo::~SyntaxMemo() = default;

void SyntaxMemo::createActions()
{
    // One action per command, each triggering run, which checks canRun again before acting.
    for (int i = 0; i < CommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        const CommandInfo &info = commandInfo(command);
        auto *action = new QAction(QString::fromLatin1(info.text), this);
        action->setShortcuts(info.keys);
        // The keys act only while this editor has the focus.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        // Keys the base editor handles stay with it; an active action would make them ambiguous.
        if (!info.nativeKeys)
            addAction(action);
        // Actions that are not added to the widget still serve the context menu, where their keys
        // show as hints without being active.
        m_actions[command] = action;
    }
}

bool SyntaxMemo::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Let our own command keys reach their actions instead of the base editor's bindings
        // (Ctrl+Del would otherwise delete a word, Shift+Tab move the focus).
        auto *key = static_cast<QKeyEvent *>(event);
        QKeyCombination combination = key->keyCombination();
        if (combination.key() == Qt::Key_Backtab) // how X11 reports Shift+Tab
            combination =
                QKeyCombination(combination.keyboardModifiers() | Qt::ShiftModifier, Qt::Key_Tab);
        const QKeySequence pressed(combination);
        for (int i = 0; i < CommandCount; ++i) {
            const CommandInfo &info = commandInfo(static_cast<Command>(i));
            // Only an enabled command with its own keys claims the key: ignoring the override lets
            // the shortcut go to the action. A disabled command's key falls through to the base
            // editor.
            if (!info.nativeKeys && m_actions[i]->isEnabled() && info.keys.contains(pressed)) {
                event->ignore();
                return false;
            }
        }
    }
    return QPlainTextEdit::event(event);
}

void SyntaxMemo::updateActions()
{
    // Every action's state is recomputed from canRun, then listeners are told.
    for (int i = 0; i < CommandCount; ++i)
        m_actions[i]->setEnabled(canRun(static_cast<Command>(i)));
    emit commandStateChanged();
}

bool SyntaxMemo::canRun(Command command) const
{
    const bool editable = !isReadOnly();
    const bool hasText = !document()->isEmpty();
    const bool hasSelection = textCursor().hasSelection();
    switch (command) {
    case Undo:
        return editable && m_undoAvailable;
    case Redo:
        return editable && m_redoAvailable;
    case Cut:
    case Delete:
        return editable && hasSelection;
    case Copy:
        return hasSelection;
    case Paste:
        return editable && m_clipboardHasText;
    case SelectAll:
    case Find:
    case IncrementalSearch:
    case GoToLine:
        return hasText;
    case Indent:
    case Unindent:
        return editable;
    case Replace:
        return editable && hasText;
    case FindAgain:
        // Search Again needs a remembered search with text.
        return hasText && !m_lastSearch.text.isEmpty();
    case FindWordNext:
    case FindWordPrior:
        // The word commands need a one-line selection or a non-blank word under the caret.
        return !wordAtCursor().isEmpty();
    case CommandCount:
        break;
    }
    return false;
}

void SyntaxMemo::run(Command command)
{
    // Checked again here, so a direct call of a command that cannot run does nothing.
    if (!canRun(command))
        return;
    switch (command) {
    case Undo:
        undo();
        break;
    case Redo:
        redo();
        break;
    case Cut:
        // Cut is refused with a beep when the selection touches read-only text; Copy changes no
        // text and is not checked.
        if (allowEdit(textCursor().selectionStart(), textCursor().selectionEnd()))
            cut();
        break;
    case Copy:
        copy();
        break;
    case Paste:
        // What arrives is judged in insertFromMimeData.
        paste();
        break;
    case Delete:
        deleteSelection();
        break;
    case SelectAll:
        selectAll();
        break;
    case Indent:
        indentSelection(true);
        break;
    case Unindent:
        indentSelection(false);
        break;
    case Find:
        showFindDialog();
        break;
    case FindAgain:
        find(m_lastSearch);
        break;
    case Replace:
        showReplaceDialog();
        break;
    case IncrementalSearch:
        m_incrementalSearch->start();
        break;
    case FindWordNext:
        findCurrentWord(false);
        break;
    case FindWordPrior:
        findCurrentWord(true);
        break;
    case GoToLine:
        showGoToLineDialog();
        break;
    case CommandCount:
        break;
    }
}

// --- line operations -------------------------------------------------------------------------

void SyntaxMemo::beginUpdate()
{
    // Nested calls only count up; the text is set once, by the outermost endUpdate.
    ++m_updateDepth;
}

void SyntaxMemo::endUpdate()
{
    // Nothing is set while an outer update is open or when no line operation left a pending list.
    if (--m_updateDepth > 0 || !m_pendingValid)
        return;
    m_pendingValid = false;
    const QString text = m_pending.join(QLatin1Char('\n'));
    // A new document: the caret goes to the start, and undo starts afresh with the new text.
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    // Kept because the text alone cannot tell an empty pane from one empty line.
    m_shown = std::move(m_pending);
    m_shownValid = true;
    m_pending.clear();
}

void SyntaxMemo::clearLines()
{
    // An empty pending list, not an absent one, so endUpdate sets an empty text.
    beginUpdate();
    m_pending.clear();
    m_pendingValid = true;
    endUpdate();
}

void SyntaxMemo::appendLine(const QString &line)
{
    beginUpdate();
    // The first append of a batch starts from the current lines, which lines() takes from the
    // pending list, the shown cache or the document; appending "b" to the shown ["a"] sets "a\nb".
    if (!m_pendingValid) {
        m_pending = lines();
        m_pendingValid = true;
    }
    m_pending.append(line);
    endUpdate();
}

void SyntaxMemo::setLexerByName(const QString &name)
{
    // The analyzer is looked up on every call, even for the current name; without a library the
    // painter keeps its lexer.
    if (m_library)
        m_painter->setLexer(m_library->FindAnalyzer(name));
    if (name == m_lexerName)
        return;
    m_lexerName = name;
    emit lexerChanged(name);
}

void SyntaxMemo::setLexer(SyntAnalyzer *lexer)
{
    // Only the painter changes; the stored name stays and lexerChanged is not emitted.
    m_painter->setLexer(lexer);
}

SyntAnalyzer *SyntaxMemo::lexer() const
{
    return m_painter->lexer();
}

void SyntaxMemo::paintEvent(QPaintEvent *event)
{
    // The painter is prepared before both passes; the background goes under the base editor's text
    // and the overlay on top of it.
    m_painter->prepare();
    {
        QPainter painter(viewport());
        m_painter->paintBackground(painter, event->rect());
    }
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    m_painter->paintOverlay(painter, event->rect());
}

QStringList SyntaxMemo::lines() const
{
    // Pending lines come before the shown cache, which comes before reading the blocks.
    if (m_pendingValid)
        return m_pending;
    if (m_shownValid)
        return m_shown;
    QStringList result;
    // An empty document gives no lines rather than one empty line, although it still has one
    // block.
    if (document()->isEmpty())
        return result;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        result.append(b.text());
    return result;
}

void SyntaxMemo::setLines(const QStringList &lines)
{
    beginUpdate();
    m_pending = lines;
    m_pendingValid = true;
    endUpdate();
}

void SyntaxMemo::clearAll()
{
    // Within an update only the pending list is emptied; the outermost endUpdate then sets the
    // empty text.
    if (m_updateDepth > 0) {
        m_pending.clear();
        m_pendingValid = true;
        return;
    }
    m_settingText = true;
    clear();
    m_settingText = false;
    m_shown.clear();
    m_shownValid = true;
    // A fresh cursor puts the caret at the start.
    setTextCursor(QTextCursor(document()));
}

// Records the scroll offsets and both ends of the selection as line and column, which setViewPlace
// clamps into whatever text is there then.
SyntaxMemo::ViewPlace SyntaxMemo::viewPlace() const
{
    const QTextCursor c = textCursor();
    const QTextBlock anchor = document()->findBlock(c.anchor());
    ViewPlace place;
    place.firstLine = firstVisibleBlock().blockNumber();
    place.horizontal = horizontalScrollBar()->value();
    place.caretLine = c.blockNumber();
    place.caretColumn = c.positionInBlock();
    place.anchorLine = anchor.blockNumber();
    place.anchorColumn = c.anchor() - anchor.position();
    return place;
}

void SyntaxMemo::setViewPlace(const ViewPlace &place)
{
    const auto block = [this](int line) {
        return document()->findBlockByNumber(std::clamp(line, 0, document()->blockCount() - 1));
    };
    // A block's length counts its line end, which is no column.
    const auto position = [&block](int line, int column) {
        const QTextBlock b = block(line);
        // For a block "abc" (length 4), column 7 clamps to 3, just after the c.
        return b.position() + std::clamp(column, 0, b.length() - 1);
    };
    QTextCursor c(document());
    // Anchor first, then the caret with KeepAnchor, so the selection keeps its direction.
    c.setPosition(position(place.anchorLine, place.anchorColumn));
    c.setPosition(position(place.caretLine, place.caretColumn), QTextCursor::KeepAnchor);
    // Setting the caret scrolls it into view; the scroll bars then put the view back. The vertical
    // one counts shown lines, which folded blocks do not add to.
    setTextCursor(c);
    verticalScrollBar()->setValue(block(place.firstLine).firstLineNumber());
    horizontalScrollBar()->setValue(place.horizontal);
}

// --- editing commands ------------------------------------------------------------------------

void SyntaxMemo::deleteSelection()
{
    QTextCursor c = textCursor();
    // Refused with a beep when the selection touches read-only text.
    if (!allowEdit(c.selectionStart(), c.selectionEnd()))
        return;
    c.removeSelectedText();
    setTextCursor(c);
}

void SyntaxMemo::indentSelection(bool indent)
{
    // The indent unit is two spaces; unindenting takes one leading tab or up to two leading
    // spaces.
    static const QString unit = QStringLiteral("  ");
    QTextCursor c = textCursor();
    const bool hadSelection = c.hasSelection();
    QTextBlock first = document()->findBlock(c.selectionStart());
    QTextBlock last = document()->findBlock(c.selectionEnd());
    // A selection that ends at the start of a line does not take that line along.
    if (hadSelection && last != first && c.selectionEnd() == last.position())
        last = last.previous();

    // What goes from the start of each line; all lines are checked before any changes.
    std::vector<int> removals;
    // Without a selection first equals last, so only the caret's line changes.
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        int remove = 0;
        if (!indent) {
            const QString text = b.text();
            if (text.startsWith(QLatin1Char('\t')))
                remove = 1;
            else
                while (remove < unit.size() && remove < text.size() && text[remove] == QLatin1Char(' '))
                    ++remove;
        }
        removals.push_back(remove);
        // Indenting inserts at the line start, so it is checked as an empty range there; a line
        // with nothing to remove needs no check, and one refused line cancels all before any
        // change.
        if ((indent || remove > 0) && !mayEdit(b.position(), b.position() + remove)) {
            QApplication::beep();
            return;
        }
        if (b == last)
            break;
    }

    // One edit block, so a single undo reverts every line.
    c.beginEditBlock();
    QTextBlock b = first;
    // The removals were recorded from first to last, so this walk visits the same lines in the
    // same order.
    for (const int remove : removals) {
        QTextCursor line(b);
        if (indent) {
            line.insertText(unit);
        } else {
            line.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, remove);
            line.removeSelectedText();
        }
        b = b.next();
    }
    c.endEditBlock();

    // A selection is widened to whole lines, from the first line's start to the last line's end
    // without its line break; without one the caret stays where the edits moved it.
    if (hadSelection) {
        QTextCursor selection(document());
        selection.setPosition(first.position());
        selection.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        setTextCursor(selection);
    }
}

bool SyntaxMemo::find(const SearchRequest &request)
{
    // Remembered even when empty or not found, so Search Again and the dialogs reuse it.
    m_lastSearch = request;
    if (request.text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = findFlags(request);
    // The search starts from the current cursor and its selection, so the match just found is not
    // found again.
    QTextCursor found = document()->find(request.text, textCursor(), flags);
    // With no match towards the end, the search wraps once: from the start, or from the end for a
    // backward search.
    if (found.isNull()) {
        QTextCursor wrap(document());
        if (request.backwards)
            wrap.movePosition(QTextCursor::End);
        found = document()->find(request.text, wrap, flags);
    }
    // The actions are updated in both outcomes because the remembered search changed, which Search
    // Again depends on.
    if (found.isNull()) {
        notFound(request.text);
        updateActions();
        return false;
    }
    setTextCursor(found);
    ensureCursorVisible();
    updateActions();
    return true;
}

bool SyntaxMemo::replaceNext(const SearchRequest &request)
{
    m_lastSearch = request;
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        const Qt::CaseSensitivity cs = request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Only a selection equal to the search text, under its case rule, is replaced; otherwise
        // this is only a find.
        if (QString::compare(c.selectedText(), request.text, cs) == 0) {
            // A replacement touching read-only text beeps and stops without searching on.
            if (!allowEdit(c.selectionStart(), c.selectionEnd()))
                return false;
            c.insertText(request.replacement);
            setTextCursor(c);
        }
    }
    return find(request);
}

int SyntaxMemo::replaceAll(const SearchRequest &request)
{
    m_lastSearch = request;
    if (request.text.isEmpty())
        return 0;
    QTextDocument::FindFlags flags = findFlags(request);
    // Replace All always runs forward from the start, whatever direction the request asks for.
    flags &= ~QTextDocument::FindFlags(QTextDocument::FindBackward);
    // The matches in the text as it stands, so each is judged against the text before any change
    // and a replacement never matches again.
    std::vector<std::pair<int, int>> matches;
    bool skipped = false;
    for (QTextCursor from(document());;) {
        from = document()->find(request.text, from, flags);
        if (from.isNull())
            break;
        // Matches touching read-only text are left as they are and reported by one beep at the
        // end.
        if (mayEdit(from.selectionStart(), from.selectionEnd()))
            matches.emplace_back(from.selectionStart(), from.selectionEnd());
        else
            skipped = true;
    }
    // From the last match back, so the positions of the ones before stay valid.
    QTextCursor edit(document());
    // One edit block: a single undo reverts every replacement. With matches at 2–5 and 10–13,
    // 10–13 is replaced first and 2–5 stays in place.
    edit.beginEditBlock();
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
        edit.setPosition(m->first);
        edit.setPosition(m->second, QTextCursor::KeepAnchor);
        edit.insertText(request.replacement);
    }
    edit.endEditBlock();
    // A beep takes the place of the not-found tip; the count is of replacements made.
    if (skipped)
        QApplication::beep();
    else if (matches.empty())
        notFound(request.text);
    return int(matches.size());
}

bool SyntaxMemo::goToLine(int lineNumber)
{
    // Line numbers are 1-based; 0 or a number past the last line gives false and leaves the caret
    // where it was.
    const QTextBlock block = document()->findBlockByNumber(lineNumber - 1);
    if (lineNumber < 1 || !block.isValid())
        return false;
    setTextCursor(QTextCursor(block));
    centerCursor();
    return true;
}

QString SyntaxMemo::wordAtCursor() const
{
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        const QString selected = c.selectedText();
        // Only a selection within one line serves as the word.
        return selected.contains(QChar::ParagraphSeparator) ? QString() : selected;
    }
    c.select(QTextCursor::WordUnderCursor);
    const QString word = c.selectedText();
    // Whitespace alone under the caret counts as no word.
    return word.trimmed().isEmpty() ? QString() : word;
}

void SyntaxMemo::findCurrentWord(bool backwards)
{
    const QString word = wordAtCursor();
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        // Start from the word itself, so the search moves on to the next occurrence.
        c.select(QTextCursor::WordUnderCursor);
        setTextCursor(c);
    }
    SearchRequest request;
    request.text = word;
    // Word searches are always case-sensitive and whole-word; find stores this request, so Search
    // Again repeats it.
    request.caseSensitive = true;
    request.wholeWords = true;
    request.backwards = backwards;
    find(request);
}

void SyntaxMemo::notFound(const QString &text)
{
    // The tip appears just below the caret, in global coordinates.
    const QPoint at = viewport()->mapToGlobal(cursorRect().bottomLeft());
    QToolTip::showText(at, QStringLiteral("Search string \"%1\" not found").arg(text), this);
}

void SyntaxMemo::showFindDialog()
{
    // The dialog opens with the last search, its text taken from the word at the caret when there
    // is one.
    SearchRequest initial = m_lastSearch;
    const QString word = wordAtCursor();
    if (!word.isEmpty())
        initial.text = word;
    FindDialog dialog(initial, this);
    if (dialog.exec() == QDialog::Accepted)
        find(dialog.request());
}

void SyntaxMemo::showReplaceDialog()
{
    SearchRequest initial = m_lastSearch;
    const QString word = wordAtCursor();
    if (!word.isEmpty())
        initial.text = word;
    ReplaceDialog dialog(initial, this);
    // The dialog stays open while its buttons run find, replace and replace all on this editor;
    // each of these becomes the last search.
    connect(&dialog, &ReplaceDialog::findNextRequested, this, [this](const SearchRequest &r) { find(r); });
    connect(&dialog, &ReplaceDialog::replaceRequested, this, [this](const SearchRequest &r) { replaceNext(r); });
    connect(&dialog, &ReplaceDialog::replaceAllRequested, this, [this](const SearchRequest &r) { replaceAll(r); });
    dialog.exec();
}

void SyntaxMemo::showGoToLineDialog()
{
    // The dialog gets the caret's 1-based line and the number of lines.
    GoToLineDialog dialog(textCursor().blockNumber() + 1, document()->blockCount(), this);
    if (dialog.exec() == QDialog::Accepted)
        goToLine(dialog.lineNumber());
}

// --- read-only text --------------------------------------------------------------------------
// User edits are judged against the analysis of the text before them; the line operations and
// setPlainText replace the text without asking.

bool SyntaxMemo::mayEdit(int from, int to) const
{
    // Editable exactly when the painter reports no read-only text in the range from `from` to
    // `to`.
    return !m_painter->touchesReadOnly(from, to);
}

bool SyntaxMemo::mayEditSelection() const
{
    const QTextCursor c = textCursor();
    return mayEdit(c.selectionStart(), c.selectionEnd());
}

// The beeping form used by user actions; mayEdit stays silent for checks that gather several
// ranges first.
bool SyntaxMemo::allowEdit(int from, int to)
{
    if (mayEdit(from, to))
        return true;
    QApplication::beep();
    return false;
}

std::optional<std::pair<int, int>> SyntaxMemo::keyEditRange(const QKeyEvent *event) const
{
    // The base editor's key handling, in its order, down to the range each key would replace.
    QTextCursor c = textCursor();
    const auto range = [&c]() -> std::optional<std::pair<int, int>> {
        return std::pair(c.selectionStart(), c.selectionEnd());
    };
    // With no selection a delete key extends the cursor by one move; when that moves nothing, as
    // at the document's edge, there is no edit.
    const auto removal = [&c, &range](QTextCursor::MoveOperation extend) -> std::optional<std::pair<int, int>> {
        if (!c.hasSelection())
            c.movePosition(extend, QTextCursor::KeepAnchor);
        if (!c.hasSelection())
            return std::nullopt;
        return range();
    };
    // Backspace with only Shift or group switch still deletes one character in the base editor.
    const bool plainBackspace = event->key() == Qt::Key_Backspace &&
                                !(event->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier));
    if (plainBackspace || event->matches(QKeySequence::Backspace)) {
        if (c.hasSelection())
            return range();
        // One code point back, a surrogate pair as a whole.
        const int at = c.position();
        if (at == 0)
            return std::nullopt;
        const QTextDocument *doc = document();
        // With an emoji just before the caret at 5, the range is 3 to 5.
        const bool pair = at >= 2 && doc->characterAt(at - 1).isLowSurrogate() &&
                          doc->characterAt(at - 2).isHighSurrogate();
        return std::pair(at - (pair ? 2 : 1), at);
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))
        return range();
    // Undo and redo replay earlier edits and are not judged.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return std::nullopt;
    if (event->matches(QKeySequence::Cut))
        return c.hasSelection() ? range() : std::nullopt;
    if (event->matches(QKeySequence::Paste))
        return std::nullopt; // insertFromMimeData judges what arrives
    if (event->matches(QKeySequence::Delete))
        return removal(QTextCursor::NextCharacter);
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return removal(QTextCursor::NextWord);
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return removal(QTextCursor::PreviousWord);
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const QTextBlock block = c.block();
        // Just before a line's last character the cursor moves right by one, otherwise to the line
        // end; at the line end nothing is selected and there is no edit.
        c.movePosition(c.position() == block.position() + block.length() - 2 ? QTextCursor::Right
                                                                              : QTextCursor::EndOfBlock,
                       QTextCursor::KeepAnchor);
        return c.hasSelection() ? range() : std::nullopt;
    }
    if (event->matches(QKeySequence::DeleteCompleteLine)) {
        // The whole line's text, without its line break.
        c.movePosition(QTextCursor::StartOfBlock);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        return c.hasSelection() ? range() : std::nullopt;
    }
    // A key that types no text and matched nothing above leaves the text alone.
    if (!typesText(event))
        return std::nullopt;
    // In overwrite mode the next character on the line is replaced, so it joins the range.
    if (overwriteMode() && !c.hasSelection() && !c.atBlockEnd())
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    // Typed text replaces the selection, or inserts at the caret as an empty range.
    return range();
}

void SyntaxMemo::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        // A read-only editor passes every key on; a refused key is accepted so it goes no further.
        if (const auto edit = keyEditRange(event); edit && !allowEdit(edit->first, edit->second)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SyntaxMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QTextCursor c = textCursor();
    const QTextLayout *layout = c.block().layout();
    const QString composing = layout ? layout->preeditAreaText() : QString();
    // A commit or a replacement range changes text; a changed preedit alone changes only the
    // composition, but still removes a selection.
    const bool commits = !event->commitString().isEmpty() || event->replacementLength() > 0;
    // Any input removes the selection first; the replacement range counts from the caret after that.
    const bool takesSelection = c.hasSelection() && (commits || event->preeditString() != composing);
    bool allowed = !takesSelection || mayEdit(c.selectionStart(), c.selectionEnd());
    if (allowed && commits) {
        const int removed = takesSelection ? c.selectionEnd() - c.selectionStart() : 0;
        const int caret = takesSelection ? c.selectionStart() : c.position();
        // The replacement counts in the text after the selection is gone, so positions past the
        // caret shift by the removed length: with selection 10–14, replacement start 2 and length
        // 1, 16–17 is checked.
        const auto before = [&](int at) { return at <= caret ? at : at + removed; };
        const int from = caret + event->replacementStart();
        allowed = mayEdit(before(from), before(from + event->replacementLength()));
    }
    if (allowed) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QApplication::beep();
    event->accept();
    // The composition still ends or goes on, without touching the text.
    if (!takesSelection) {
        // A new event with only the preedit and attributes, so neither a commit nor a replacement
        // reaches the text.
        QInputMethodEvent composition(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&composition);
    }
}

void SyntaxMemo::insertFromMimeData(const QMimeData *source)
{
    // Paste (keys, commands, the middle button) and drops end up here.
    if (!m_dropChecked && !isReadOnly() && insertsText(source) && !mayEditSelection()) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void SyntaxMemo::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!isReadOnly() && insertsText(data)) {
        const int at = cursorForPosition(event->position().toPoint()).position();
        // Text dragged within the editor moves: it goes from the selection, then arrives at the drop.
        const bool moves = event->dropAction() == Qt::MoveAction && event->source() == viewport();
        // The drop point is checked as an insertion, and a move also checks the selection it takes
        // from.
        if ((moves && !mayEditSelection()) || !mayEdit(at, at)) {
            QApplication::beep();
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
            QDragLeaveEvent leave; // ends the drag state and its drop marker
            QPlainTextEdit::dragLeaveEvent(&leave);
            return;
        }
    }
    // The flag covers only the base editor's drop, so a later paste is judged again.
    m_dropChecked = true;
    QPlainTextEdit::dropEvent(event);
    m_dropChecked = false;
}

void SyntaxMemo::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging the selection to another place moves it, which takes it from here once the drop
    // is done. A selection with read-only text may only be dragged as a copy.
    const Qt::TextInteractionFlags flags = textInteractionFlags();
    // Applies only while the left button drags a selection in an editable editor and that
    // selection touches read-only text.
    const bool copyOnly = (event->buttons() & Qt::LeftButton) && !isReadOnly() && textCursor().hasSelection() &&
                          !mayEditSelection();
    if (copyOnly)
        setTextInteractionFlags(flags & ~Qt::TextEditable);
    QPlainTextEdit::mouseMoveEvent(event);
    if (copyOnly) {
        // Editability comes back at once after this one move.
        setTextInteractionFlags(flags);
        updateActions(); // a selection change meanwhile saw a read-only editor
    }
}

void SyntaxMemo::contextMenuEvent(QContextMenuEvent *event)
{
    // The editor's own commands, so cutting and deleting from the menu respect read-only text too.
    auto *menu = new QMenu(this);
    // Deleted when closed, so each right click makes a fresh menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A read-only editor's menu leaves out the editing entries; Copy and Select All stay.
    if (!isReadOnly()) {
        menu->addAction(m_actions[Undo]);
        menu->addAction(m_actions[Redo]);
        menu->addSeparator();
        menu->addAction(m_actions[Cut]);
    }
    menu->addAction(m_actions[Copy]);
    if (!isReadOnly()) {
        menu->addAction(m_actions[Paste]);
        menu->addAction(m_actions[Delete]);
    }
    menu->addSeparator();
    menu->addAction(m_actions[SelectAll]);
    menu->popup(event->globalPos());
}

// --- ruler -----------------------------------------------------------------------------------

void SyntaxMemo::layoutRuler()
{
    const int h = m_ruler->preferredHeight();
    const int g = FoldGutter::Width;
    // The viewport is inset by the gutter on the left and the ruler on top; the ruler spans only
    // above the text, and the gutter runs beside it below the ruler.
    setViewportMargins(g, h, 0, 0);
    const QRect r = contentsRect();
    m_ruler->setGeometry(r.left() + g, r.top(), r.width() - g, h);
    m_gutter->setGeometry(r.left(), r.top() + h, g, r.height() - h);
    // The search bar is placed after the margins, against the new viewport.
    m_incrementalSearch->place();
}

void SyntaxMemo::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    layoutRuler();
}

void SyntaxMemo::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the ruler's columns.
    if (dx != 0)
        m_ruler->update();
}

void SyntaxMemo::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // A font change changes the ruler's height; m_ruler is checked because the constructor's
    // setFont runs before the ruler exists.
    if (event->type() == QEvent::FontChange && m_ruler) {
        layoutRuler();
        m_ruler->update();
    } else if (event->type() == QEvent::ReadOnlyChange) {
        // A switch to or from read-only changes which commands can run.
        updateActions();
    }
}
