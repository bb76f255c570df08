/*
 * Compiles a small grammar text into productions and matches them backwards over a token list.
 * compile() splits the text with regexes, and parseBranches() turns it into branches of items,
 * with each parenthesised group becoming an unnamed production. Names are then resolved to
 * production indexes, and collectEnds() works out what the newest token must be for each
 * production, which mayMatchFrom() uses. The Matcher walks branches and items from their ends
 * toward lower token indexes, and after each consumed term it runs the Skip production if there is
 * one. maxLength() bounds how many tokens a match can span.
 */
#include "syntaxgrammar.h"

#include "asciicase.h"

#include "syntaxregex.h"

#include <algorithm>

namespace {

enum GKind { KTermCase, KTermNoCase, KTypeRef, KName, KDefine, KOr, KEnd, KRepeat, KOpen, KClose, KComment };

struct GrammarLexer {
    struct Rule {
        int kind;
        SyntaxRegex re;
    };
    std::vector<Rule> rules;
    GrammarLexer()
    {
        // The rules are tried in this order and the first nonzero match wins, so comments come
        // before everything else. The quoted and angled forms stop at the nearest closing mark,
        // and an unclosed block comment runs to the end of the text.
        const std::pair<int, const char *> table[] = {
            {KComment, "//.*"},
            {KComment, "(?s)/\\*.*?(\\*/|\\Z)"},
            {KTermCase, "\".*?\""},
            {KTermNoCase, "'.*?'"},
            {KTypeRef, "<.*?>"},
            {KName, "\\w+"},
            {KDefine, "="},
            {KOr, "\\|"},
            {KEnd, ";"},
            {KRepeat, "[\\*\\+\\?]"},
            {KOpen, "[\\(]"},
            {KClose, "[\\)]"},
        };
        for (const auto &[kind, pattern] : table)
            rules.push_back({kind, SyntaxRegex(QString::fromLatin1(pattern))});
    }
};

} // namespace

void SyntaxGrammar::compile(const QString &text, const QStringList &tokenTypeNames)
{
    // The lexer is built once, on first use, and shared by every later call.
    static const GrammarLexer lexer;
    m_productions.clear();
    m_skip = -1;
    m_toks.clear();
    m_at = 0;
    m_typeNames = tokenTypeNames;

    // Whitespace separates tokens and is never kept.
    qsizetype p = 0;
    while (p < text.size()) {
        if (text.at(p).isSpace()) {
            ++p;
            continue;
        }
        int n = 0;
        int kind = -1;
        for (const auto &rule : lexer.rules) {
            n = rule.re.match(text, p);
            if (n > 0) {
                kind = rule.kind;
                break;
            }
        }
        if (kind < 0) { // "::=" leaves only its "="
            ++p;
            continue;
        }
        // Comments are consumed but produce no token.
        if (kind != KComment)
            m_toks.push_back({kind, text.mid(p, n)});
        p += n;
    }

    // Only a name followed by "=" starts a production; any other stray token at this level is
    // skipped. parseBranches() moves m_at past the body.
    while (m_at < m_toks.size()) {
        if (m_toks[m_at].kind != KName || m_at + 1 >= m_toks.size() || m_toks[m_at + 1].kind != KDefine) {
            ++m_at;
            continue;
        }
        Production prod;
        prod.name = m_toks[m_at].text;
        m_at += 2;
        m_productions.push_back(std::move(prod));
        // The index is passed rather than a reference because parsing groups appends productions
        // and can reallocate the vector.
        parseBranches(int(m_productions.size()) - 1, false);
    }

    // Resolve references; a name without a production never matches.
    for (Production &prod : m_productions) {
        for (auto &branch : prod.branches) {
            for (Item &item : branch) {
                // Group references already carry their index from parsing; only named references
                // still hold -1.
                if (item.kind == Item::Ref && item.value < 0) {
                    item.value = findProduction(item.text);
                    if (item.value < 0)
                        item.kind = Item::Never;
                }
            }
        }
    }
    // The Skip production is looked up like any other name, in any ASCII case; without one, m_skip
    // stays -1 and nothing is skipped.
    m_skip = findProduction(u"Skip");
    m_toks.clear();
    // This runs after references are resolved, because collectEnds() reads each Ref's value as a
    // production index.
    collectEnds();
}

void SyntaxGrammar::collectEnds()
{
    const size_t n = m_productions.size();
    // Productions that can match no token at all, by fixed-point iteration.
    std::vector<char> empty(n, 0);
    // An item may be empty when it is optional (`*` or `?` gives min 0) or when it refers to a
    // production already known to be empty. For example, with `A = B* ;`, A becomes empty in the
    // first round.
    auto mayBeEmpty = [&](const Item &item) {
        return item.min == 0 || (item.kind == Item::Ref && empty[size_t(item.value)]);
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t p = 0; p < n; ++p) {
            const Production &prod = m_productions[p];
            // Invalid productions never count as empty, since they fail outright.
            if (empty[p] || !prod.valid)
                continue;
            if (std::any_of(prod.branches.cbegin(), prod.branches.cend(), [&](const std::vector<Item> &b) {
                    return std::all_of(b.cbegin(), b.cend(), mayBeEmpty);
                })) {
                empty[p] = 1;
                changed = true;
            }
        }
    }
    // The items a match tries on the newest token: from the end of each branch, as long as the
    // ones after can match nothing. Each production once; a long list is not worth testing.
    constexpr size_t MaxEnds = 32;
    m_ends.assign(n, Ends{});
    std::vector<char> state(n, 0); // 1: being collected, 2: done
    auto add = [](std::vector<QString> &list, const QString &text) {
        if (std::find(list.cbegin(), list.cend(), text) == list.cend())
            list.push_back(text);
    };
    // This is a depth-first walk. Each branch is read from its last item, as the matcher reads it,
    // and the walk stops after the first item that cannot be empty. For `"a" B?`, B's ends are
    // added and then "a"; for `x "z"`, only "z" is added.
    auto collect = [&](auto &self, size_t p) -> void {
        Ends &out = m_ends[p];
        state[p] = 1;
        if (m_productions[p].valid) { // an invalid production fails without reading
            for (const std::vector<Item> &branch : m_productions[p].branches) {
                for (auto it = branch.crbegin(); it != branch.crend(); ++it) {
                    switch (it->kind) {
                    case Item::TermCase: add(out.texts, it->text); break;
                    case Item::TermNoCase: add(out.textsNoCase, it->text); break;
                    case Item::TypeRef:
                        // Type 0 accepts any token. An unknown type name (-1) adds nothing,
                        // because item() never matches it.
                        if (it->value == 0)
                            out.any = true;
                        else if (it->value > 0 && std::find(out.types.cbegin(), out.types.cend(), it->value) ==
                                                      out.types.cend())
                            out.types.push_back(it->value);
                        break;
                    case Item::Ref: {
                        const size_t q = size_t(it->value);
                        if (state[q] == 0)
                            self(self, q);
                        // State 1 means the walk is back in a production still being collected,
                        // which is a cycle; the result is marked as any.
                        if (state[q] == 1) {
                            // Back at a production being entered at the same token: the match
                            // raises an error there.
                            out.any = true;
                            break;
                        }
                        const Ends &sub = m_ends[q];
                        out.any = out.any || sub.any;
                        for (const QString &t : sub.texts)
                            add(out.texts, t);
                        for (const QString &t : sub.textsNoCase)
                            add(out.textsNoCase, t);
                        for (const int t : sub.types) {
                            if (std::find(out.types.cbegin(), out.types.cend(), t) == out.types.cend())
                                out.types.push_back(t);
                        }
                        break;
                    }
                    case Item::Never: break;
                    }
                    if (!mayBeEmpty(*it))
                        break;
                }
            }
        }
        // More than MaxEnds entries falls back to any.
        if (out.texts.size() + out.textsNoCase.size() + out.types.size() > MaxEnds)
            out.any = true;
        // Once any is set the lists are never consulted, so they are emptied.
        if (out.any)
            out = Ends{true, {}, {}, {}};
        state[p] = 2;
    };
    for (size_t p = 0; p < n; ++p) {
        if (state[p] == 0)
            collect(collect, p);
    }
}

bool SyntaxGrammar::mayMatchFrom(int production, QStringView text, int type) const
{
    // An out-of-range production answers true, as in "unsure".
    if (production < 0 || production >= int(m_ends.size()))
        return true;
    const Ends &e = m_ends[size_t(production)];
    // An invalid production has empty Ends and answers false, in step with match() returning -1
    // for it.
    return e.any || std::find(e.types.cbegin(), e.types.cend(), type) != e.types.cend() ||
           std::any_of(e.texts.cbegin(), e.texts.cend(), [&](const QString &t) { return QStringView(t) == text; }) ||
           std::any_of(e.textsNoCase.cbegin(), e.textsNoCase.cend(),
                       [&](const QString &t) { return equalsAsciiNoCase(t, text); });
}

// This recursive descent reads m_toks from m_at and appends branches to `production`. A ";" ends
// the production but is consumed only at the top level, so a group left open at ";" ends its outer
// production too. A ")" ends a group, a "|" starts a new branch, and a following "name =" ends the
// production without being consumed. Any empty branch makes the production invalid, as in `A = x |
// ;`.
int SyntaxGrammar::parseBranches(int production, bool inGroup)
{
    std::vector<Item> branch;
    bool invalid = false;
    auto finishBranch = [&] {
        if (branch.empty())
            invalid = true;
        else
            m_productions[size_t(production)].branches.push_back(std::move(branch));
        branch.clear();
    };
    while (true) {
        if (m_at >= m_toks.size()) {
            finishBranch();
            break;
        }
        const GToken &t = m_toks[m_at];
        if (t.kind == KEnd) {
            if (!inGroup)
                ++m_at;
            finishBranch();
            break;
        }
        // A ")" with no open group is skipped.
        if (t.kind == KClose) {
            ++m_at;
            if (inGroup) {
                finishBranch();
                break;
            }
            continue;
        }
        if (t.kind == KOr) {
            ++m_at;
            finishBranch();
            continue;
        }
        if (t.kind == KName && m_at + 1 < m_toks.size() && m_toks[m_at + 1].kind == KDefine) {
            finishBranch(); // the next production starts; its missing ";" is forgiven
            break;
        }
        // A "=" or a repeat mark that follows no item is ignored.
        if (t.kind == KDefine || t.kind == KRepeat) {
            ++m_at;
            continue;
        }
        Item item;
        ++m_at;
        switch (t.kind) {
        case KTermCase:
        case KTermNoCase:
        case KTypeRef: {
            // This strips the surrounding quotes or angle brackets. An empty `""` or `<>` makes
            // the production invalid.
            item.text = t.text.mid(1, t.text.size() - 2);
            if (item.text.isEmpty())
                invalid = true;
            if (t.kind == KTypeRef) {
                item.kind = Item::TypeRef;
                item.value = -1;
                // Type names are compared ignoring case, and the value is the index in
                // tokenTypeNames; an unknown name stays -1.
                for (int i = 0; i < m_typeNames.size(); ++i) {
                    if (m_typeNames[i].compare(item.text, Qt::CaseInsensitive) == 0) {
                        item.value = i;
                        break;
                    }
                }
            } else {
                item.kind = t.kind == KTermCase ? Item::TermCase : Item::TermNoCase;
            }
            break;
        }
        case KName:
            item.kind = Item::Ref;
            item.text = t.text;
            break;
        // The group becomes an unnamed production appended to the list. Its index is set here, so
        // the resolve loop in compile() leaves it alone, and its empty name keeps findProduction()
        // from finding it.
        case KOpen: {
            Production group;
            m_productions.push_back(std::move(group));
            const int index = int(m_productions.size()) - 1;
            parseBranches(index, true);
            item.kind = Item::Ref;
            item.value = index;
            break;
        }
        default: break;
        }
        // Only one mark is taken: `+` gives 1 or more, `*` gives 0 or more, and `?` gives 0 or 1.
        // A second mark is skipped at the top of the loop.
        if (m_at < m_toks.size() && m_toks[m_at].kind == KRepeat) {
            const QChar mark = m_toks[m_at].text.at(0);
            item.min = mark == QLatin1Char('+') ? 1 : 0;
            item.max = mark == QLatin1Char('?') ? 1 : -1;
            ++m_at;
        }
        branch.push_back(std::move(item));
    }
    Production &prod = m_productions[size_t(production)];
    if (invalid || prod.branches.empty())
        prod.valid = false;
    return production;
}

int SyntaxGrammar::findProduction(QStringView name) const
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < m_productions.size(); ++i) {
        // Unnamed group productions are skipped, and the first match wins when names repeat.
        if (!m_productions[i].name.isEmpty() && equalsAsciiNoCase(m_productions[i].name, name))
            return int(i);
    }
    return -1;
}

bool SyntaxGrammar::isValid(int production) const
{
    return production >= 0 && production < productionCount() && m_productions[size_t(production)].valid;
}

struct SyntaxGrammar::Matcher {
    // NoMatch lies far below any position, including -1 for "before the first token", so it never
    // equals a real position in activeAt.
    static constexpr int NoMatch = -0x40000000;
    const SyntaxGrammar &g;
    const Tokens &tokens;
    // Per production, the position it was last entered at and is still being matched from, or
    // NoMatch. Positions never grow down the stack, so this alone tells a recursion at the same
    // token.
    std::vector<int> activeAt;
    bool inSkip = false;
    int depth = 0;
    int steps = 0;
    bool gaveUp = false;

    int production(int p, int pos)
    {
        // Without memory of earlier results, nested repetitions and alternatives can take time
        // exponential in the tokens; past the budget every production fails at once.
        if (gaveUp || ++steps > MaxSteps || depth >= MaxDepth) {
            gaveUp = true;
            return NoMatch;
        }
        int &at = activeAt[size_t(p)];
        // The same production was entered again at this token without consuming anything, which is
        // a left recursion that would never end.
        if (at == pos)
            throw Error{QStringLiteral("Circular stack")};
        const Production &prod = g.m_productions[size_t(p)];
        if (!prod.valid)
            return NoMatch;
        // The outer entry position is saved and restored, so the production can be entered again
        // at an earlier token deeper down and still be detected correctly after the return.
        const int outer = at;
        at = pos;
        ++depth;
        int result = NoMatch;
        // Branches are tried from the last one written to the first, and the first branch that
        // matches is taken with no backtracking into the others.
        for (auto b = prod.branches.rbegin(); b != prod.branches.rend(); ++b) {
            result = branch(*b, pos);
            if (result != NoMatch)
                break;
        }
        --depth;
        at = outer;
        return result;
    }

    int branch(const std::vector<Item> &items, int pos)
    {
        int cur = pos;
        // Items are read from the last one to the first, and each repeats greedily up to its max,
        // never giving tokens back. For `"x"+` with tokens x, x and newest index 1, the rounds go
        // 1 → 0 → -1, count is 2, and -1 is returned.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            int count = 0;
            while (it->max < 0 || count < it->max) {
                const int r = item(*it, cur);
                if (r == NoMatch)
                    break;
                ++count;
                if (r == cur) { // consumed nothing: more rounds would change nothing
                    // An item that matches while consuming nothing counts as meeting its minimum.
                    count = std::max(count, it->min);
                    break;
                }
                cur = r;
            }
            if (count < it->min)
                return NoMatch;
        }
        return cur;
    }

    int item(const Item &item, int pos)
    {
        switch (item.kind) {
        case Item::Ref: return production(item.value, pos);
        case Item::Never: return NoMatch;
        default: break;
        }
        // A position below 0 lies before the first token, so no term can match there.
        if (pos < 0)
            return NoMatch;
        bool ok = false;
        if (item.kind == Item::TypeRef)
            ok = item.value == 0 || (item.value > 0 && tokens.type(pos) == item.value);
        else if (item.kind == Item::TermCase)
            ok = tokens.text(pos) == QStringView(item.text);
        else
            ok = equalsAsciiNoCase(tokens.text(pos), item.text);
        if (!ok)
            return NoMatch;
        // A consumed token moves the position to the one before it. Skip is then run once, and not
        // inside Skip itself, so Skip's own terms do not trigger further skipping.
        int next = pos - 1;
        if (g.m_skip >= 0 && !inSkip) {
            inSkip = true;
            const int r = production(g.m_skip, next);
            inSkip = false;
            if (r != NoMatch)
                next = r;
        }
        return next;
    }
};

int SyntaxGrammar::match(int production, const Tokens &tokens, int newest) const
{
    if (!isValid(production))
        return -1;
    // Each call uses a fresh Matcher with every production inactive. A "Circular stack" Error
    // thrown inside it reaches the caller of match().
    Matcher m{*this, tokens, std::vector<int>(m_productions.size(), Matcher::NoMatch)};
    const int r = m.production(production, newest);
    // r is the next position that would be read, so r + 1 is the earliest consumed token. If the
    // budget ran out anywhere during the match, the result is -1, even when some branch matched.
    return r == Matcher::NoMatch || m.gaveUp ? -1 : r + 1;
}

int SyntaxGrammar::maxLength() const
{
    // Longest match per production by fixed-point iteration; growth past the production count
    // means recursion.
    constexpr int Unbounded = 1 << 16; // longer than any look-back worth bounding
    const int n = productionCount();
    std::vector<int> len(size_t(n), 0);
    for (int round = 0; round <= n + 1; ++round) {
        bool changed = false;
        // Groups come after the production that holds them: from the last, a nested chain settles
        // in one round instead of one round per level.
        for (int p = n - 1; p >= 0; --p) {
            int best = 0;
            for (const auto &b : m_productions[size_t(p)].branches) {
                int sum = 0;
                for (const Item &item : b) {
                    // Any `*` or `+` makes the length unbounded.
                    if (item.max < 0)
                        return -1;
                    const int one = item.kind == Item::Ref ? len[size_t(item.value)] : 1;
                    sum += one * item.max;
                    if (sum > Unbounded)
                        return -1;
                }
                best = std::max(best, sum);
            }
            if (m_skip >= 0) {
                // Each consumed token may be followed by a Skip match, counted as at least one
                // token. For example, best 3 with a Skip length of 2 gives 3 × (1 + 2) = 9.
                const qint64 withSkip = qint64(best) * (1 + std::max(1, len[size_t(m_skip)]));
                if (withSkip > Unbounded)
                    return -1;
                best = int(withSkip);
            }
            if (best != len[size_t(p)]) {
                len[size_t(p)] = best;
                changed = true;
            }
        }
        if (!changed)
            return n ? *std::max_element(len.begin(), len.end()) : 0;
    }
    // Lengths still changing after n + 2 rounds mean a recursion, so the result is -1.
    return -1;
}
