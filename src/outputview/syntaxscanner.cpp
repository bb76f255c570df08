/*
 * Runs one tokenizing step at a time over the ScanState. Each step finds which lexer owns the
 * position from the sub-lexer ranges in state.subs, may open a new sub-lexer range, and skips
 * blanks when that lexer asks. It then makes one token from the main lexer's rules or the owner's,
 * and runs the block rules that token is a candidate for. Block rules retag earlier tokens, record
 * line separators, or open and close TextRanges kept on the state.open stack, which parentTest
 * reads to decide which rules apply. Changes to existing ranges and earlier tokens are logged in
 * state.undo.
 */
#include "syntaxscanner.h"

#include "asciicase.h"
#include "syntanalyzer.h"
#include "syntaxgrammar.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace {

// Line breaks are LF, VT, FF and CR (0x0A to 0x0D), NEL, and the Unicode line and paragraph
// separators.
bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// ASCII blanks are the space and tab through CR; any other character goes by QChar::isSpace.
bool isBlank(char16_t c)
{
    return c < 128 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : QChar(c).isSpace();
}

// With a parentRule set, the range must be of exactly that rule; otherwise the range rule's
// DisplayName must equal the rule's BlockName.
bool opensAs(const TextRange &range, const SyntRule &rule)
{
    if (rule.parentRule)
        return range.rule == rule.parentRule;
    return range.rule->DisplayName == rule.BlockName;
}

} // namespace

using Undo = ScanState::Undo;

SyntaxScanner::SyntaxScanner(std::function<void(SyntAnalyzer *)> newLexer,
                             std::function<void(const QString &)> error)
    : m_newLexer(std::move(newLexer)), m_error(std::move(error))
{
}

// Slots never change once given, since tokens store them; a new lexer is appended and reported to
// m_newLexer exactly once.
int SyntaxScanner::lexerSlot(SyntAnalyzer *lexer)
{
    for (size_t i = 0; i < m_s.lexers.size(); ++i) {
        if (m_s.lexers[i] == lexer)
            return int(i);
    }
    m_s.lexers.push_back(lexer);
    m_newLexer(lexer);
    return int(m_s.lexers.size()) - 1;
}

SyntAnalyzer *SyntaxScanner::findOwner(int cur)
{
    // Passes over leading ranges that ended at or before cur, stopping at the first one that is
    // still open or ends later; closed ranges behind that one are skipped by the loop below.
    while (m_s.firstLiveSub < int(m_s.subs.size()) && m_s.subs[size_t(m_s.firstLiveSub)].end >= 0 &&
           m_s.subs[size_t(m_s.firstLiveSub)].end <= cur)
        ++m_s.firstLiveSub;
    // The newest range is checked first, so an inner sub-lexer wins over the one around it.
    for (int i = int(m_s.subs.size()) - 1; i >= m_s.firstLiveSub; --i) {
        SubLexerRange &s = m_s.subs[size_t(i)];
        if (s.start > cur)
            continue;
        // An open range tries its end expression at cur. With a match of 2 at 40, condEnd becomes
        // 42, and end becomes 42 with IncludeBounds (the closer stays in the sub-lexer) or 40,
        // after which the outer ranges are searched.
        if (s.end < 0) {
            const int n = s.rule->endExpression.match(m_s.text, cur, &m_s.readEnd);
            if (n <= 0)
                return s.rule->analyzer;
            m_s.undo.push_back({Undo::SubEnd, i, s.end, s.condEnd, 0});
            s.condEnd = cur + n;
            if (s.rule->IncludeBounds) {
                s.end = cur + n;
                return s.rule->analyzer;
            }
            s.end = cur;
            continue;
        }
        if (s.end > cur)
            return s.rule->analyzer;
    }
    return m_s.main;
}

bool SyntaxScanner::tryOpenWith(int cur, SyntAnalyzer *lexer, bool alwaysOnly)
{
    // Rules are tried in the lexer's order, and the first whose start expression matches opens its
    // range.
    for (const auto &r : lexer->subAnalyzers()) {
        if (!r->Enabled || !r->analyzer || (alwaysOnly && !r->AlwaysEnabled) || !parentTest(*r))
            continue;
        // What match() would find out first, without the call.
        if (r->startExpression.isValid() && !r->startExpression.canStartWith(m_s.text.at(cur))) {
            m_s.noteRead(cur + 1);
            continue;
        }
        const int n = r->startExpression.match(m_s.text, cur, &m_s.readEnd);
        if (n <= 0)
            continue;
        if (!m_s.subs.empty() && m_s.subs.back().rule == r.get() && m_s.subs.back().end == cur)
            return false; // the same block again right where it ended
        // The range's third value is cur with IncludeBounds and cur + n otherwise: an opener of 2
        // at 10 gives 10 or 12. Its end and condEnd stay -1 while it is open.
        lexerSlot(r->analyzer);
        m_s.subs.push_back({r.get(), cur, r->IncludeBounds ? cur : cur + n, -1, -1});
        return true;
    }
    return false;
}

void SyntaxScanner::tryOpenSubLexer(int cur, SyntAnalyzer *owner)
{
    // All of the owner's rules are tried first; a sub-lexer owner then falls back only to the main
    // lexer's AlwaysEnabled rules.
    if (!tryOpenWith(cur, owner, false) && owner != m_s.main)
        tryOpenWith(cur, m_s.main, true);
}

void SyntaxScanner::step()
{
    // Tokens from this index on are made by this step.
    m_stepTokenBase = int(m_s.tokens.size());
    int cur = m_s.pos;
    m_s.noteBackText(cur - 1); // "^" and "\b" look at the character before

    SyntAnalyzer *owner = findOwner(cur);
    tryOpenSubLexer(cur, owner);
    if (owner->SkipSpaces()) {
        const bool keepBreaks = owner->ParseEndOfLine();
        const int len = int(m_s.text.size());
        const char16_t *s = reinterpret_cast<const char16_t *>(m_s.text.constData());
        // With ParseEndOfLine, skipping stops at a line break, so the break can become a token.
        while (cur < len && isBlank(s[cur]) && !(keepBreaks && isLineBreak(s[cur])))
            ++cur;
        m_s.noteRead(cur + 1);
        // Only blanks remained, so the step ends at the text's end without a token.
        if (cur >= len) {
            m_s.pos = len;
            return;
        }
        if (cur != m_s.pos)
            tryOpenSubLexer(cur, owner);
    }
    // The owner is found again, since a range opened or ended at the new position changes it.
    owner = findOwner(cur);
    if (makeToken(cur, owner)) {
        m_s.pos = m_s.tokens.back().end;
        runBlockRules(owner);
    } else {
        // No rule matched, so one character is passed without a token.
        m_s.pos = cur + 1;
    }
}

int SyntaxScanner::columnOf(int offset)
{
    // For "ab\ncd" and offset 4, start stops at 3, after the line break, giving column 2.
    int start = offset;
    while (start > 0 && !isLineBreak(m_s.text.at(start - 1).unicode()))
        --start;
    m_s.noteBackText(start - 1);
    return offset - start + 1; // columns count from 1
}

bool SyntaxScanner::tryTokenRules(int cur, SyntAnalyzer *lexer, bool alwaysOnly)
{
    // The first candidate that passes its tests and matches makes the token, so the candidates'
    // order decides between overlapping rules.
    const SyntAnalyzer::TokenCandidates &candidates = lexer->tokenRulesFor(m_s.text.at(cur), alwaysOnly);
    // Telling a rule out by the character at `cur` read it; so does every match attempt.
    if (candidates.skipsSome)
        m_s.noteRead(cur + 1);
    for (const TokenRule *r : candidates.rules) {
        // parentTest is called only when the rule has some parent setting; with none it would hold
        // anyway.
        if ((r->parentRule || !r->BlockName.isEmpty() || r->StrictParent || r->NotParent) && !parentTest(*r))
            continue;
        // A limit of 0 leaves that side open; ColumnFrom 1 with ColumnTo 1 allows only the first
        // column of a line.
        if (r->ColumnFrom > 0 || r->ColumnTo > 0) {
            const int col = columnOf(cur);
            if ((r->ColumnFrom > 0 && col < r->ColumnFrom) || (r->ColumnTo > 0 && col > r->ColumnTo))
                continue;
        }
        const int n = r->expression.match(m_s.text, cur, &m_s.readEnd);
        if (n <= 0)
            continue;
        SyntaxToken t;
        t.start = cur;
        t.end = cur + n;
        t.type = qint16(r->TokenType);
        t.lexer = quint8(lexerSlot(lexer));
        t.rule = quint16(r->index);
        m_s.tokens.push_back(t);
        return true;
    }
    return false;
}

bool SyntaxScanner::makeToken(int cur, SyntAnalyzer *owner)
{
    // The main lexer goes first, limited to its AlwaysEnabled rules when a sub-lexer owns the
    // position; the owner's own rules are tried only if that made nothing.
    bool made = tryTokenRules(cur, m_s.main, owner != m_s.main);
    if (!made && owner != m_s.main)
        made = tryTokenRules(cur, owner, false);
    if (!made)
        return false;
    // A sub-lexer block that starts inside the token takes over from there.
    SyntaxToken &t = m_s.tokens.back();
    if (!m_s.subs.empty()) {
        const SubLexerRange &s = m_s.subs.back();
        // Only the newest range is checked: a token of 5..12 with a range starting at 8 becomes
        // 5..8.
        if (s.start > t.start && s.start < t.end)
            t.end = s.start;
    }
    return true;
}

bool SyntaxScanner::parentTest(const SyntRule &rule) const
{
    bool holds;
    // A loose parent test holds for a rule without BlockName or when any open range fits; a strict
    // test only looks at the innermost open range.
    if (!rule.StrictParent) {
        holds = rule.BlockName.isEmpty() || m_s.anyOpen(rule);
    } else if (m_s.open.empty()) {
        holds = rule.BlockName.isEmpty();
    } else {
        // A self-closing block rule passes over its own innermost open range once, so it is tested
        // against what encloses the range it is about to close.
        const bool selfClose = rule.kind == SyntRule::BlockKind && static_cast<const BlockRule &>(rule).SelfClose;
        const TextRange *parent = nullptr;
        bool skippedOwn = false;
        for (auto it = m_s.open.crbegin(); it != m_s.open.crend(); ++it) {
            const TextRange &r = m_s.ranges[size_t(*it)];
            if (r.rule->IgnoreAsParent)
                continue;
            if (selfClose && !skippedOwn && r.rule == &rule) {
                skippedOwn = true;
                continue;
            }
            parent = &r;
            break;
        }
        // A non-empty BlockName is needed even when parentRule is set.
        holds = parent && !rule.BlockName.isEmpty() && opensAs(*parent, rule);
    }
    return rule.NotParent ? !holds : holds;
}

bool SyntaxScanner::conditionsMatch(const BlockRule &rule, int n, int k, int *first)
{
    const auto &conds = rule.conditions;
    if (conds.empty())
        return false;
    // Conditions run backward: condition 0 tests token n-1-k and each later one tests the token
    // before. With n 5, k 0 and two plain conditions, tokens 4 and 3 are tested and first is 3.
    int idx = n - 1 - k;
    for (size_t i = 0; i < conds.size(); ++i) {
        m_s.noteBackToken(std::max(idx, -1));
        const TagCondition &c = *conds[i];
        // A skip followed by a real condition passes back over tokens until the next condition
        // accepts one, which it then tests. The match fails on running out of tokens or on a token
        // that neither accepts.
        if (c.CondType == tcSkip && i + 1 < conds.size() && conds[i + 1]->CondType != tcSkip) {
            const TagCondition &next = *conds[i + 1];
            while (true) {
                m_s.noteBackToken(std::max(idx, -1));
                if (idx < 0)
                    return false;
                const SyntaxToken &t = m_s.tokens[size_t(idx)];
                if (next.accepts(m_s.tokenText(idx), t.type))
                    break;
                if (!c.accepts(m_s.tokenText(idx), t.type))
                    return false;
                --idx;
            }
            continue;
        }
        // Before the first token, only a tcNotEqual condition passes.
        if (idx < 0) {
            if (c.CondType != tcNotEqual)
                return false;
        } else if (!c.accepts(m_s.tokenText(idx), m_s.tokens[size_t(idx)].type)) {
            return false;
        }
        --idx;
    }
    *first = idx + 1;
    return true;
}

void SyntaxScanner::runBlockRules(SyntAnalyzer *owner)
{
    // The rules left out by their first test of the newest token would have read just that.
    m_s.noteBackToken(int(m_s.tokens.size()) - 1);
    // The owner's rules run only if no main-lexer rule stopped the rest; under a sub-lexer, the
    // main lexer offers only its AlwaysEnabled rules.
    const bool sub = owner != m_s.main;
    if (runBlockRulesOf(*m_s.main, sub) && sub)
        runBlockRulesOf(*owner, false);
}

bool SyntaxScanner::runBlockRulesOf(const SyntAnalyzer &lexer, bool alwaysOnly)
{
    const auto &rules = lexer.blockRules();
    const QStringView newest = m_s.tokenText(int(m_s.tokens.size()) - 1);
    // Rules come in words of 64: bit b of word w is rule w*64+b, taken lowest first, so rule order
    // is kept.
    for (int word = 0; word < lexer.blockRuleWords(); ++word) {
        int type = m_s.tokens.back().type;
        std::uint64_t candidates = lexer.blockRuleCandidates(word, newest, type, alwaysOnly);
        while (candidates) {
            const int bit = std::countr_zero(candidates);
            candidates &= candidates - 1;
            const BlockRule &r = *rules[size_t(word * 64 + bit)];
            const BlockOutcome o = runBlockRule(r);
            if (o == BlockOutcome::Abort || (o == BlockOutcome::Matched && r.CancelNextRules))
                return false;
            if (m_s.tokens.back().type != type) {
                // A tag rule gave the newest token another type: go on with the rules for that one.
                type = m_s.tokens.back().type;
                // Candidates for the new type keep only bits above the current one: for bit 3,
                // (2<<3)-1 is 15, which clears bits 0 to 3.
                candidates = lexer.blockRuleCandidates(word, newest, type, alwaysOnly) &
                             ~((std::uint64_t(2) << bit) - 1);
            }
        }
    }
    return true;
}

// Called only for the rules SyntAnalyzer::blockRuleCandidates gives for the newest token.
SyntaxScanner::BlockOutcome SyntaxScanner::runBlockRule(const BlockRule &rule)
{
    const int n = int(m_s.tokens.size());
    // The rule checks token n-1-k: with 10 tokens and k 1, that is token 8.
    const int k = rule.checkOffset();
    if (!parentTest(rule))
        return BlockOutcome::NoMatch;
    int first = 0;
    if (!rule.GrammaRuleName.isEmpty()) {
        const SyntaxGrammar &g = rule.lexer->grammar();
        // Most tokens cannot end the production; the match would have read just that one.
        const int newest = n - 1 - k;
        if (newest >= 0 &&
            !g.mayMatchFrom(rule.grammarProduction, m_s.tokenText(newest), m_s.tokens[size_t(newest)].type)) {
            m_s.noteBackToken(newest - 1);
            return BlockOutcome::NoMatch;
        }
        // A production also fails on running out of tokens, which reads the one before.
        const SyntaxGrammar::Tokens access{[this](int i) {
                                               m_s.noteBackToken(i - 1);
                                               return m_s.tokenText(i);
                                           },
                                           [this](int i) {
                                               m_s.noteBackToken(i - 1);
                                               return int(m_s.tokens[size_t(i)].type);
                                           }};
        try {
            first = g.match(rule.grammarProduction, access, n - 1 - k);
        } catch (const SyntaxGrammar::Error &e) {
            // Every error is counted, but m_error hears it only when the message differs from the
            // last one. Abort makes runBlockRulesOf return false, so no later rule of either lexer
            // runs.
            ++m_s.errors;
            const bool fresh = m_s.lastError != e.message;
            m_s.lastError = e.message;
            if (fresh)
                m_error(e.message);
            return BlockOutcome::Abort;
        }
        // With n 10 and k 0, first must be 0 to 9; 10 would cover no tokens.
        if (first < 0 || first > n - 1 - k)
            return BlockOutcome::NoMatch; // a match of no tokens is no match
    } else if (!conditionsMatch(rule, n, k, &first)) {
        return BlockOutcome::NoMatch;
    }
    // With RefToCondEnd, ref is the earliest matched token; otherwise it is the newest checked
    // token, as condEnd always is.
    const int ref = rule.RefToCondEnd ? first : n - 1 - k;
    const int condEnd = n - 1 - k;
    switch (rule.BlockType) {
    case btTagDetect: {
        // With ref 7 and IdentIndex 2, token 5 is retagged; a target outside the tokens changes
        // nothing but still counts as Matched.
        const int target = ref - rule.IdentIndex;
        if (target < 0 || target >= n)
            break;
        m_s.noteBackToken(target);
        SyntaxToken &t = m_s.tokens[size_t(target)];
        // Only tokens from earlier steps get an undo entry. The slot recorded is the rule's lexer,
        // and a negative TokenType leaves the type.
        if (target < m_stepTokenBase)
            m_s.undo.push_back({Undo::TokenRule, target, t.rule, t.lexer, t.type});
        t.rule = quint16(rule.index);
        t.lexer = quint8(lexerSlot(const_cast<SyntAnalyzer *>(rule.lexer)));
        if (rule.TokenType >= 0)
            t.type = qint16(rule.TokenType);
        break;
    }
    case btLineBreak: {
        if (ref < 0 || ref >= n)
            break;
        m_s.noteBackToken(ref);
        const SyntaxToken &t = m_s.tokens[size_t(ref)];
        // For a token at 10..14, the separator sits at 10 with lbTop and at 13 otherwise; max
        // keeps an empty token at its start.
        m_s.separators.push_back({&rule, rule.LinePos == lbTop ? int(t.start) : std::max<int>(t.start, t.end - 1)});
        break;
    }
    case btRangeStart:
        // A self-closing rule first closes the innermost open range of its own rule.
        if (rule.SelfClose)
            closeRange(rule, ref);
        // With NoEndRule, the range is complete at once: it starts from first, ends at the newest
        // token n-1, and never goes on the open stack.
        if (rule.NoEndRule)
            openRange(rule, first - rule.BlockOffset, ref - rule.IdentIndex, first, condEnd, n - 1);
        else
            openRange(rule, ref - rule.BlockOffset, ref - rule.IdentIndex, first, condEnd, -1);
        break;
    case btRangeEnd:
        // A failed close is NoMatch, so CancelNextRules does not stop the other rules.
        if (!closeRange(rule, ref))
            return BlockOutcome::NoMatch;
        break;
    }
    return BlockOutcome::Matched;
}

void SyntaxScanner::openRange(const BlockRule &rule, int startToken, int identToken, int condStart, int condEnd,
                               int endToken)
{
    const int last = int(m_s.tokens.size()) - 1;
    TextRange r;
    r.rule = &rule;
    // Indices are clamped to existing tokens: a startToken of -2 becomes 0.
    r.startToken = std::clamp(startToken, 0, last);
    r.identToken = std::clamp(identToken, 0, last);
    r.condStart = std::clamp(condStart, 0, last);
    r.condEnd = std::clamp(condEnd, 0, last);
    r.endToken = endToken;
    m_s.noteBackToken(std::min({r.startToken, r.identToken, r.condStart}));
    // The parent is the innermost open range, or -1 when none is open.
    r.parent = m_s.open.empty() ? -1 : m_s.open.back();
    m_s.ranges.push_back(r);
    // Only ranges without an end are pushed on the open stack and counted.
    if (endToken < 0) {
        m_s.open.push_back(int(m_s.ranges.size()) - 1);
        m_s.countOpen(&rule, 1);
    }
}


bool SyntaxScanner::closeRange(const BlockRule &closing, int ref)
{
    // A range-start rule (self-closing) fits only its own ranges; an end rule fits when either
    // rule's BlockEnd names the other's DisplayName.
    auto fitsRule = [&](const BlockRule &s) {
        if (closing.BlockType == btRangeStart)
            return &s == &closing;
        return (!s.BlockEnd.isEmpty() && s.BlockEnd == closing.DisplayName) ||
               (!closing.BlockEnd.isEmpty() && closing.BlockEnd == s.DisplayName);
    };
    // The open counts rule out a close that no open range could fit, without walking the stack.
    if (std::none_of(m_s.openCounts.cbegin(), m_s.openCounts.cend(), [&](const auto &e) { return fitsRule(*e.first); }))
        return false;
    // The stack is searched innermost first, and the first range that fits is closed.
    for (int i = int(m_s.open.size()) - 1; i >= 0; --i) {
        TextRange &range = m_s.ranges[size_t(m_s.open[size_t(i)])];
        const BlockRule &s = *range.rule;
        bool fits = fitsRule(s);
        // With SameIdent, the token at ref - IdentIndex must exist and equal the range's ident
        // token, ignoring ASCII case.
        if (fits && closing.SameIdent) {
            const int ident = ref - closing.IdentIndex;
            if (ident < int(m_s.tokens.size()))
                m_s.noteBackToken(std::max(ident, -1));
            fits = ident >= 0 && ident < int(m_s.tokens.size()) &&
                   equalsAsciiNoCase(m_s.tokenText(range.identToken), m_s.tokenText(ident));
        }
        if (!fits)
            continue;
        int end = ref - closing.BlockOffset;
        // A self-closing rule ends the old range one token earlier: ref 12 with BlockOffset 0
        // gives end 11.
        if (&s == &closing && end > 0)
            --end;
        m_s.undo.push_back({Undo::RangeEnd, m_s.open[size_t(i)], range.endToken, 0, 0});
        range.endToken = std::max(end, 0);
        m_s.noteBackToken(std::min(range.endToken, int(m_s.tokens.size()) - 1));
        // A range closed from the middle of the stack leaves the ranges opened inside it still
        // open.
        m_s.open.erase(m_s.open.begin() + i);
        m_s.countOpen(&s, -1);
        return true;
    }
    return false;
}
