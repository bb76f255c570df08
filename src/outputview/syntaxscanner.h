#pragma once

#include "scanstate.h"

#include <QString>
#include <functional>

class SyntAnalyzer;

// The tokenizing loop and the ScanState it moves forward: each step makes the token at the scan
// position (or passes a character), follows sub-lexer blocks and runs the block rules the new
// token triggers. Every step notes what it read and looked back at, and logs the changes it made
// to earlier results, so that the scan history can tell which steps an edit invalidates. The
// state is held here rather than referred to, as the steps touch it all the time.
class SyntaxScanner {
public:
    // `newLexer` hears of each lexer the state starts to use; `error` of a block rule's error
    // when its message differs from the last one.
    SyntaxScanner(std::function<void(SyntAnalyzer *)> newLexer, std::function<void(const QString &)> error);

    ScanState &state() { return m_s; }
    const ScanState &state() const { return m_s; }

    // One step from state.pos; the main lexer must be set and the text not at its end.
    void step();
    // The index of `lexer` in state.lexers, added if new.
    int lexerSlot(SyntAnalyzer *lexer);

private:
    SyntAnalyzer *findOwner(int cur);
    void tryOpenSubLexer(int cur, SyntAnalyzer *owner);
    bool tryOpenWith(int cur, SyntAnalyzer *lexer, bool alwaysOnly);
    bool makeToken(int cur, SyntAnalyzer *owner);
    bool tryTokenRules(int cur, SyntAnalyzer *lexer, bool alwaysOnly);
    void runBlockRules(SyntAnalyzer *owner);
    bool runBlockRulesOf(const SyntAnalyzer &lexer, bool alwaysOnly); // false: a rule stopped the rest
    enum class BlockOutcome { NoMatch, Matched, Abort };
    BlockOutcome runBlockRule(const BlockRule &rule);
    bool parentTest(const SyntRule &rule) const;
    bool conditionsMatch(const BlockRule &rule, int n, int k, int *first);
    bool closeRange(const BlockRule &closing, int ref);
    void openRange(const BlockRule &rule, int startToken, int identToken, int condStart, int condEnd, int endToken);
    int columnOf(int offset);

    ScanState m_s;
    std::function<void(SyntAnalyzer *)> m_newLexer;
    std::function<void(const QString &)> m_error;
    int m_stepTokenBase = 0; // tokens made before this step: changing one is logged for undo
};
