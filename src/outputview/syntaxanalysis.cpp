/*
 * Runs one incremental analysis. The scanner owns the ScanState, and the history is built on that
 * same state, so both always see the same results. setLexer and setText throw the results away.
 * applyEdit stores the new text and lets the history rewind. analyze then steps the scanner, hands
 * the results kept by the history back once the scan reaches them, and records checkpoints as they
 * fall due. Every lexer the scanner takes in is watched, so a change to its definition or its
 * destruction starts the analysis over.
 */
#include "syntaxanalysis.h"

#include <algorithm>

SyntaxAnalysis::SyntaxAnalysis(QObject *parent)
    : QObject(parent), m_scanner([this](SyntAnalyzer *lexer) { lexerAdded(lexer); },
                                 [this](const QString &message) { emit errorRaised(message); }),
      m_history(m_scanner.state())
{
}

SyntaxAnalysis::~SyntaxAnalysis() = default;

void SyntaxAnalysis::setLexer(SyntAnalyzer *lexer)
{
    ScanState &s = state();
    s.main = lexer;
    // Connections to the old lexers go first, so their changed or destroyed signals can no longer
    // reset this analysis once the lexer list is rebuilt from the new main lexer.
    for (const auto &c : m_lexerConnections)
        disconnect(c);
    m_lexerConnections.clear();
    s.lexers.clear();
    if (s.main)
        m_scanner.lexerSlot(s.main);
    reset();
}

void SyntaxAnalysis::setText(const QString &text)
{
    state().text = text;
    reset();
    state().reserveFor(text.size());
}

void SyntaxAnalysis::lexerAdded(SyntAnalyzer *lexer)
{
    // A changed definition (a filled name list) invalidates everything analysed with it.
    m_lexerConnections.push_back(connect(lexer, &SyntAnalyzer::changed, this, [this] {
        reset();
        emit lexerChanged();
    }));
    m_lexerConnections.push_back(connect(lexer, &QObject::destroyed, this, [this, lexer] {
        // The list is rebuilt from the main lexer that remains, so a destroyed sub-lexer is
        // dropped while the rest are slotted in again.
        ScanState &s = state();
        if (lexer == s.main)
            s.main = nullptr;
        s.lexers.clear();
        if (s.main)
            m_scanner.lexerSlot(s.main);
        reset();
        emit lexerChanged();
    }));
}

void SyntaxAnalysis::reset()
{
    state().clear();
    m_history.reset();
}

void SyntaxAnalysis::applyEdit(const QString &newText, int pos, int removed, int added)
{
    state().text = newText;
    // With no main lexer there is nothing to rewind onto, so the edit just clears the results.
    if (!state().main) {
        reset();
        return;
    }
    m_history.rewindForEdit(pos, removed, added);
}

bool SyntaxAnalysis::analyze(int until, const QDeadlineTimer &deadline)
{
    ScanState &s = state();
    if (!s.main) {
        s.complete = true;
        return true;
    }
    // A negative `until` means the whole text; a larger one is clamped. For example, `until` 500
    // on a 300-character text gives limit 300, so the loop runs until pos reaches 300 and the scan
    // is marked complete.
    const int limit = until < 0 ? int(s.text.size()) : std::min<int>(until, int(s.text.size()));
    int sinceClock = 0;
    while (!s.complete && (until < 0 || s.pos <= limit)) {
        if (s.pos >= s.text.size()) {
            // The end of the text counts as read one past its last character. Reuse of old results
            // stops here.
            s.noteRead(s.text.size() + 1);
            s.complete = true;
            m_history.dropReuse();
            break;
        }
        m_scanner.step();
        // Kept results are only tried once the scan has caught up with the position the history
        // can reuse from.
        if (m_history.reusing() && s.pos >= m_history.reuseFrom()) {
            m_history.tryReuse();
            if (!m_history.reusing())
                continue; // done with the old results, spliced in or not
        }
        if (m_history.checkpointDue())
            m_history.addCheckpoint();
        // The deadline is read only every 256 steps, so the clock is not checked on every step.
        if (++sinceClock >= 256) {
            sinceClock = 0;
            if (deadline.hasExpired())
                break;
        }
    }
    return s.complete;
}

int SyntaxAnalysis::TokenAtPos(int offset) const
{
    const ScanVector<SyntaxToken> &tokens = state().tokens;
    // upper_bound finds the first token that starts after `offset`, and the token before it is the
    // last one starting at or before it. With tokens [0,3) and [5,8), offset 4 lands in the gap
    // and gives -1.
    const auto it = std::upper_bound(tokens.cbegin(), tokens.cend(), offset,
                                     [](int o, const SyntaxToken &t) { return o < t.start; });
    if (it == tokens.cbegin())
        return -1;
    const auto &t = *(it - 1);
    return offset < t.end ? int(it - 1 - tokens.cbegin()) : -1;
}

const SyntaxFormatDef *SyntaxAnalysis::tokenStyle(const SyntaxToken &t) const
{
    const SyntRule *r = tokenRule(t);
    if (r->styleIndex >= 0)
        return &r->lexer->formats()[size_t(r->styleIndex)];
    const SyntAnalyzer *main = state().main;
    if (main && main->defaultStyleIndex() >= 0)
        return &main->formats()[size_t(main->defaultStyleIndex())];
    return nullptr;
}

SyntaxAnalysis::Snapshot SyntaxAnalysis::snapshot() const
{
    return {state().text, state().tokens.toVector(), state().ranges.toVector(), state().subs.toVector(),
            state().separators.toVector()};
}
