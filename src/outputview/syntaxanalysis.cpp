#include "syntaxanalysis.h"

#include <algorithm>

SyntaxAnalysis::SyntaxAnalysis(QObject *parent)
    : QObject(parent), m_scanner(
                           m_state, [this](SyntAnalyzer *lexer) { lexerAdded(lexer); },
                           [this](const QString &message) { emit errorRaised(message); }),
      m_history(m_state)
{
}

SyntaxAnalysis::~SyntaxAnalysis() = default;

void SyntaxAnalysis::setLexer(SyntAnalyzer *lexer)
{
    m_state.main = lexer;
    for (const auto &c : m_lexerConnections)
        disconnect(c);
    m_lexerConnections.clear();
    m_state.lexers.clear();
    if (m_state.main)
        m_scanner.lexerSlot(m_state.main);
    reset();
}

void SyntaxAnalysis::setText(const QString &text)
{
    m_state.text = text;
    reset();
    m_state.reserveFor(m_state.text.size());
}

void SyntaxAnalysis::lexerAdded(SyntAnalyzer *lexer)
{
    // A changed definition (a filled name list) invalidates everything analysed with it.
    m_lexerConnections.push_back(connect(lexer, &SyntAnalyzer::changed, this, [this] {
        reset();
        emit lexerChanged();
    }));
    m_lexerConnections.push_back(connect(lexer, &QObject::destroyed, this, [this, lexer] {
        if (lexer == m_state.main)
            m_state.main = nullptr;
        m_state.lexers.clear();
        if (m_state.main)
            m_scanner.lexerSlot(m_state.main);
        reset();
        emit lexerChanged();
    }));
}

void SyntaxAnalysis::reset()
{
    m_state.clear();
    m_history.reset();
}

void SyntaxAnalysis::applyEdit(const QString &newText, int pos, int removed, int added)
{
    m_state.text = newText;
    if (!m_state.main) {
        reset();
        return;
    }
    m_history.rewindForEdit(pos, removed, added);
}

bool SyntaxAnalysis::analyze(int until, const QDeadlineTimer &deadline)
{
    if (!m_state.main) {
        m_state.complete = true;
        return true;
    }
    const int limit = until < 0 ? int(m_state.text.size()) : std::min<int>(until, int(m_state.text.size()));
    int sinceClock = 0;
    while (!m_state.complete && (until < 0 || m_state.pos <= limit)) {
        if (m_state.pos >= m_state.text.size()) {
            m_state.noteRead(m_state.text.size() + 1);
            m_state.complete = true;
            m_history.dropReuse();
            break;
        }
        m_scanner.step();
        if (m_history.reusing() && m_state.pos >= m_history.reuseFrom()) {
            m_history.tryReuse();
            if (!m_history.reusing())
                continue; // done with the old results, spliced in or not
        }
        if (m_history.checkpointDue())
            m_history.addCheckpoint();
        if (++sinceClock >= 256) {
            sinceClock = 0;
            if (deadline.hasExpired())
                break;
        }
    }
    return m_state.complete;
}

int SyntaxAnalysis::TokenAtPos(int offset) const
{
    const auto it = std::upper_bound(m_state.tokens.cbegin(), m_state.tokens.cend(), offset,
                                     [](int o, const SyntaxToken &t) { return o < t.start; });
    if (it == m_state.tokens.cbegin())
        return -1;
    const auto &t = *(it - 1);
    return offset < t.end ? int(it - 1 - m_state.tokens.cbegin()) : -1;
}

const SyntaxFormatDef *SyntaxAnalysis::tokenStyle(const SyntaxToken &t) const
{
    const SyntRule *r = tokenRule(t);
    if (r->styleIndex >= 0)
        return &r->lexer->formats()[size_t(r->styleIndex)];
    if (m_state.main && m_state.main->defaultStyleIndex() >= 0)
        return &m_state.main->formats()[size_t(m_state.main->defaultStyleIndex())];
    return nullptr;
}

SyntaxAnalysis::Snapshot SyntaxAnalysis::snapshot() const
{
    return {m_state.text, m_state.tokens.toVector(), m_state.ranges.toVector(), m_state.subs.toVector(),
            m_state.separators.toVector()};
}
