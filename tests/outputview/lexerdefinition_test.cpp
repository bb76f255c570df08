/*
 * Checks the lexer library and its grammar engine. SyntaxManager is looked up by lexer name and by
 * file extension, compiles lexers on first request, and can be built on a background thread for
 * the caller to take over. The library tests check that each built-in definition compiles with
 * resolved styles, grammar productions and parent rules, that tag-rule word lists can be set or
 * extended, and how the start-up lexer differs from Tessel. The SyntaxGrammar tests compile small
 * grammar texts and match a production backwards from the newest token. Tokens are read through a
 * Tokens pair of callbacks, one giving a token's text and one its type. The cases cover case
 * rules, invalid productions, circular-recursion errors, the mayMatchFrom pre-test and matches
 * that give up with -1.
 */
#include "syntaxmanager.h"
#include "taglist.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

// Returns the block rule with this display name and records a non-fatal failure that names it when
// there is none. Callers use the result without a check, so it is called only for rules that are
// expected to be present.
const BlockRule *blockRule(const SyntAnalyzer *lexer, const char *name)
{
    const BlockRule *r = lexer->findBlockRule(QString::fromUtf8(name));
    EXPECT_NE(r, nullptr) << name;
    return r;
}

} // namespace

TEST(LexerLibrary, FindsLexersByNameAndExtension)
{
    SyntaxManager SyntaxManager1;
    // Lookup by name ignores case, since "tessel" finds the lexer named "Tessel", but not extra
    // spaces: "Tessel " gives null.
    SyntAnalyzer *tessel = SyntaxManager1.FindAnalyzer(u"tessel");
    SyntAnalyzer *mpasm = SyntaxManager1.FindAnalyzer(u"MPASM");
    ASSERT_NE(tessel, nullptr);
    ASSERT_NE(mpasm, nullptr);
    EXPECT_EQ(tessel->LexerName(), QStringLiteral("Tessel"));
    EXPECT_EQ(SyntaxManager1.FindAnalyzer(u"Tessel "), nullptr);

    // Only the extension counts, not the directory part, and it is compared without case
    // ("config.H" gives the C lexer). ".cpp" and a bare "asm" with no extension match no lexer.
    EXPECT_EQ(SyntaxManager1.AnalyzerForFile(u"a.asm"), mpasm);
    EXPECT_EQ(SyntaxManager1.AnalyzerForFile(u"x/y.inc"), mpasm);
    EXPECT_EQ(SyntaxManager1.AnalyzerForFile(u"prog.tesselmod"), tessel);
    SyntAnalyzer *c = SyntaxManager1.FindAnalyzer(u"c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SyntaxManager1.AnalyzerForFile(u"prog.c"), c);
    EXPECT_EQ(SyntaxManager1.AnalyzerForFile(u"config.H"), c);
    EXPECT_EQ(SyntaxManager1.AnalyzerForFile(u"prog.cpp"), nullptr);
    EXPECT_EQ(SyntaxManager1.AnalyzerForFile(u"asm"), nullptr);

    // Every sub-lexer rule of the BASIC lexer hands over to the one library MPASM lexer.
    ASSERT_EQ(tessel->subAnalyzers().size(), 3u);
    // Each of Tessel's three sub-lexer rules must point to the MPASM object that belongs to this
    // library, and so must those of the start-up lexer built from it.
    for (const auto &sub : tessel->subAnalyzers())
        EXPECT_EQ(sub->analyzer, mpasm);
    // createStartUpLexer returns a lexer held by the test, not one stored among the library's
    // lexers.
    const auto startUp = SyntaxManager1.createStartUpLexer();
    for (const auto &sub : startUp->subAnalyzers())
        EXPECT_EQ(sub->analyzer, mpasm);
}

// Lexers are compiled on first request; whatever is asked first, each name gives one lexer and the
// sub-lexer rules meet the library's own.
TEST(LexerLibrary, FirstRequestsInAnyOrderGiveOneLexerPerName)
{
    // MPASM is asked for first through a file name. Every later lookup, by index or by name, must
    // then return that same object.
    SyntaxManager library;
    SyntAnalyzer *mpasm = library.AnalyzerForFile(u"a.asm");
    ASSERT_NE(mpasm, nullptr);
    // Looking each lexer up by its own name must give back the same pointer, so no name ever
    // yields two lexers.
    for (int i = 0; i < library.count(); ++i) {
        SyntAnalyzer *lexer = library.analyzer(i);
        EXPECT_EQ(library.FindAnalyzer(lexer->LexerName()), lexer) << lexer->LexerName().toStdString();
    }
    EXPECT_EQ(library.FindAnalyzer(u"mpasm"), mpasm);
    // Tessel, compiled after MPASM, must still hand its sub-rules over to that MPASM.
    for (const auto &sub : library.FindAnalyzer(u"Tessel")->subAnalyzers())
        EXPECT_EQ(sub->analyzer, mpasm);
}

// Made on a thread of their own, the lexers belong to the thread that takes them, tag lists included,
// and work as a library made here does.
TEST(LexerLibrary, StartUpLexersMadeInTheBackgroundBelongToTheCaller)
{
    // get() blocks until the background work ends and yields both the library and the start-up
    // lexer.
    StartUpLexers made = makeStartUpLexersInBackground().get();
    ASSERT_TRUE(made.library && made.startUp);
    SyntAnalyzer *mpasm = made.library->FindAnalyzer(u"MPASM");
    ASSERT_NE(mpasm, nullptr);
    // The library, the start-up lexer, MPASM and every QObject child of each, tag lists among
    // them, must belong to the calling thread.
    const QList<QObject *> objects = {made.library.get(), made.startUp.get(), mpasm};
    for (QObject *object : objects) {
        EXPECT_EQ(object->thread(), QThread::currentThread()) << object->metaObject()->className();
        for (QObject *child : object->findChildren<QObject *>())
            EXPECT_EQ(child->thread(), QThread::currentThread()) << child->metaObject()->className();
    }
    // Requiring MPASM to have children keeps the child loop above from passing with nothing to
    // check.
    EXPECT_FALSE(mpasm->findChildren<QObject *>().isEmpty());
    for (const auto &sub : made.startUp->subAnalyzers())
        EXPECT_EQ(sub->analyzer, mpasm);
    // The rest of the library is made later, here.
    SyntAnalyzer *tessel = made.library->FindAnalyzer(u"Tessel");
    // Tessel is compiled on demand here after the handover, so it belongs to this thread and has
    // the library as its parent.
    ASSERT_NE(tessel, nullptr);
    EXPECT_EQ(tessel->thread(), QThread::currentThread());
    EXPECT_EQ(tessel->parent(), made.library.get());
}

TEST(LexerLibrary, DefinitionsCompileCompletely)
{
    SyntaxManager library;
    for (int i = 0; i < library.count(); ++i) {
        const SyntAnalyzer *lexer = library.analyzer(i);
        // Each token rule's expression must be valid.
        for (const auto &r : lexer->tokenRules())
            EXPECT_TRUE(r->expression.isValid()) << r->DisplayName.toStdString();
        for (const auto &r : lexer->tokenRules())
            EXPECT_TRUE(r->StyleName.isEmpty() || r->styleIndex >= 0) << r->DisplayName.toStdString();
        for (const auto &r : lexer->blockRules()) {
            EXPECT_TRUE(r->StyleName.isEmpty() || r->styleIndex >= 0) << r->DisplayName.toStdString();
            // A grammar rule name must map to a valid production, and a block name must have its
            // parent rule resolved.
            EXPECT_TRUE(r->GrammaRuleName.isEmpty() || lexer->grammar().isValid(r->grammarProduction))
                << r->DisplayName.toStdString();
            EXPECT_TRUE(r->BlockName.isEmpty() || r->parentRule) << r->DisplayName.toStdString();
        }
        // Every lexer needs a default style and a style for marked blocks, so both indices must
        // resolve.
        EXPECT_GE(lexer->defaultStyleIndex(), 0);
        EXPECT_GE(lexer->markedBlockStyleIndex(), 0);
    }
    const SyntAnalyzer *tessel = library.FindAnalyzer(u"Tessel");
    // These counts fix the size of the Tessel and MPASM definitions and of three of their word
    // lists.
    EXPECT_EQ(tessel->formats().size(), 23u);
    EXPECT_EQ(tessel->tokenRules().size(), 17u);
    EXPECT_EQ(tessel->blockRules().size(), 34u);
    EXPECT_EQ(blockRule(tessel, "Key words")->conditions[0]->tags->size(), 429);
    const SyntAnalyzer *mpasm = library.FindAnalyzer(u"MPASM");
    EXPECT_EQ(mpasm->formats().size(), 10u);
    EXPECT_EQ(blockRule(mpasm, "Reserved words")->conditions[0]->tags->size(), 54);
    EXPECT_EQ(blockRule(mpasm, "Registers")->conditions[0]->tags->size(), 28);
}

TEST(LexerLibrary, KeyWordRangesExpandWithoutLeadingZeros)
{
    SyntaxManager library;
    const TagList *words = blockRule(library.FindAnalyzer(u"Tessel"), "Key words")->conditions[0]->tags;
    // Each of these words must be in the list and none of the next six: BANK15 is in, while BANK16
    // and BANK01, the form with a leading zero, are not. BIT31, R8 and WORD1 are in, while BIT32,
    // R9 and WORD2 are not; BIN32 is in, but BIN0 is not.
    for (const char *w : {"BANK0", "BANK15", "BIN32", "BIT0", "BIT31", "DEC10", "HEX8", "R0", "R8", "WORD1", "XORNOT"})
        EXPECT_TRUE(words->contains(QString::fromLatin1(w))) << w;
    for (const char *w : {"BANK16", "BANK01", "BIN0", "BIT32", "R9", "WORD2"})
        EXPECT_FALSE(words->contains(QString::fromLatin1(w))) << w;
}

TEST(LexerLibrary, ConfigBitListsStartAsDefined)
{
    SyntaxManager library;
    const SyntAnalyzer *mpasm = library.AnalyzerForFile(u"a.asm");
    // FirstConditionTags gives the tag list of the first condition of the named rule, or nullptr
    // when no rule has that name.
    const TagList *oldStyle = FirstConditionTags(mpasm, QStringLiteral("Config Bits"));
    const TagList *newStyle = FirstConditionTags(mpasm, QStringLiteral("NewStyle Config Bits"));
    ASSERT_TRUE(oldStyle && newStyle);
    // The old-style list starts with one empty word, while the new-style list starts with two
    // names in sorted order.
    EXPECT_EQ(oldStyle->words(), QStringList{QString()});
    EXPECT_EQ(newStyle->words(), QStringList({QStringLiteral("CLKOUTEN"), QStringLiteral("FOSC")}));
    EXPECT_EQ(FirstConditionTags(mpasm, QStringLiteral("No such rule")), nullptr);
}

TEST(LexerLibrary, RuleWordsAreSetOrExtendedByRuleName)
{
    SyntaxManager library;
    const SyntAnalyzer *mpasm = library.AnalyzerForFile(u"a.asm");
    const TagList *newStyle = FirstConditionTags(mpasm, QStringLiteral("NewStyle Config Bits"));
    int changes = 0;
    // Counts the changed signals of the new-style list over the two calls below.
    QObject::connect(newStyle, &TagList::changed, [&] { ++changes; });

    // addRuleWords merges into the list: the duplicate "FOSC" appears once and the result is
    // sorted, giving CLKOUTEN, CP, FOSC, WDTE.
    EXPECT_TRUE(
        addRuleWords(mpasm, QStringLiteral("NewStyle Config Bits"), {"WDTE", "FOSC", "CP"}));
    EXPECT_EQ(newStyle->words(), QStringList({"CLKOUTEN", "CP", "FOSC", "WDTE"}));
    // setRuleWords replaces the whole list. The empty word is kept and sorts first.
    EXPECT_TRUE(setRuleWords(mpasm, QStringLiteral("NewStyle Config Bits"), {"MCLRE", ""}));
    EXPECT_EQ(newStyle->words(), QStringList({"", "MCLRE"}));
    // Each call emits changed once, even when it adds two words.
    EXPECT_EQ(changes, 2); // one per call

    // An unknown rule name, and a null lexer, return false.
    EXPECT_FALSE(setRuleWords(mpasm, QStringLiteral("No such rule"), {"X"}));
    EXPECT_FALSE(addRuleWords(mpasm, QStringLiteral("No such rule"), {"X"}));
    EXPECT_FALSE(setRuleWords(nullptr, QStringLiteral("Config Bits"), {"X"}));
}

TEST(LexerLibrary, StartUpLexerDiffersInThreePlaces)
{
    SyntaxManager library;
    const auto startUp = library.createStartUpLexer();
    const SyntAnalyzer *tessel = library.FindAnalyzer(u"Tessel");
    // definition() gives the LexerDefinition each lexer was built from, so the two can be compared
    // field by field.
    const auto &a = tessel->definition(), &b = startUp->definition();
    ASSERT_EQ(a.Formats.size(), b.Formats.size());
    int styleDiffs = 0;
    // Exactly one format differs in font colour: index 6, which the start-up lexer sets to
    // clHighlight.
    for (size_t i = 0; i < a.Formats.size(); ++i)
        styleDiffs += !(a.Formats[i].FontColor == b.Formats[i].FontColor);
    EXPECT_EQ(styleDiffs, 1);
    EXPECT_EQ(b.Formats[6].FontColor, SyntaxColors::clHighlight);
    int ruleDiffs = 0;
    // Exactly two block rules differ in NotCollapsed: #CONFIG and #IF can be collapsed in the
    // start-up lexer.
    for (size_t i = 0; i < a.BlockRules.size(); ++i)
        ruleDiffs += a.BlockRules[i].NotCollapsed != b.BlockRules[i].NotCollapsed;
    EXPECT_EQ(ruleDiffs, 2);
    EXPECT_FALSE(blockRule(startUp.get(), "#CONFIG")->NotCollapsed);
    EXPECT_FALSE(blockRule(startUp.get(), "#IF")->NotCollapsed);
}

TEST(SyntaxGrammar, CompilesProductionsAndMatchesBackwards)
{
    SyntaxGrammar g;
    g.compile(QStringLiteral("// comment\r\n/* block */ Var ::= <Identifier> 'var'\r\n"
                             "Byte ::= Var \"BYTE\" | Var \"BYTE\" ( '[' <Integer const> ']' )?;\r\n"
                             "Empty ::= '' ; Broken ::= 'x' | ;"),
              {QStringLiteral("Unknown"), QStringLiteral("Comment"), QStringLiteral("Identifier"), QStringLiteral("Symbol"),
               QStringLiteral("String"), QStringLiteral("Integer const")});
    // Lookup ignores case, since "var" finds Var. Var is production 0, so the missing ";" did not
    // swallow the production after it.
    EXPECT_EQ(g.findProduction(u"var"), 0); // missing ";" forgiven
    const int byte = g.findProduction(u"BYTE");
    ASSERT_GE(byte, 0);
    // Productions that can match nothing, or that have an empty alternative, compile but are not
    // valid.
    EXPECT_FALSE(g.isValid(g.findProduction(u"Empty")));
    EXPECT_FALSE(g.isValid(g.findProduction(u"Broken")));

    struct Tok {
        const char16_t *text;
        int type;
    };
    // run matches Byte backwards from the last token and returns the index of the first token
    // consumed, or -1.
    auto run = [&](std::vector<Tok> toks) {
        SyntaxGrammar::Tokens access{[&](int i) { return QStringView(toks[size_t(i)].text); },
                                     [&](int i) { return toks[size_t(i)].type; }};
        return g.match(byte, access, int(toks.size()) - 1);
    };
    // Reading from the end, "BYTE" matches, then Var takes "VAR" (single quotes ignore case) and
    // the identifier "x". That leaves "1" unconsumed, giving 1.
    EXPECT_EQ(run({{u"1", 5}, {u"x", 2}, {u"VAR", 2}, {u"BYTE", 2}}), 1);
    // "byte" fails the double-quoted "BYTE", which compares case.
    EXPECT_EQ(run({{u"x", 2}, {u"VAR", 2}, {u"byte", 2}}), -1); // double quotes compare case
    // The longer alternative, with its bracket group, takes all six tokens and gives 0.
    EXPECT_EQ(run({{u"x", 2}, {u"var", 2}, {u"BYTE", 2}, {u"[", 3}, {u"10", 5}, {u"]", 3}}), 0);
    // "x" has type 3 (Symbol), so it fails <Identifier>.
    EXPECT_EQ(run({{u"x", 3}, {u"var", 2}, {u"BYTE", 2}}), -1);
}

TEST(SyntaxGrammar, SelfRecursionAtOneTokenIsAnError)
{
    SyntaxGrammar g;
    // Matched backwards, the alternative 'x' A asks for A again at the very token it started on.
    // The match re-enters itself without consuming anything and must throw SyntaxGrammar::Error.
    g.compile(QStringLiteral("A = 'x' A | 'y';"), {QStringLiteral("Unknown")});
    SyntaxGrammar::Tokens access{[](int) { return QStringView(u"x"); }, [](int) { return 0; }};
    try {
        g.match(0, access, 3);
        FAIL() << "no error";
    } catch (const SyntaxGrammar::Error &e) {
        EXPECT_EQ(e.message, QStringLiteral("Circular stack"));
    }
}

// The pre-test may refuse a newest token only where the match could not consume it: then the
// match reads that token alone, raises no error and consumes nothing.
TEST(SyntaxGrammar, PreTestRefusesOnlyWhatTheMatchCannotTake)
{
    const QStringList types = {QStringLiteral("Unknown"), QStringLiteral("Identifier"), QStringLiteral("Symbol")};
    const char *grammars[] = {
        "Var = <Identifier> 'var'; Byte = Var \"BYTE\" | Var \"BYTE\" ('[' <Symbol> ']')?;",
        "A = 'x' A | 'y';",                 // recursion at the same token: an error
        "A = 'q' B; B = C*; C = A | 'z';",  // the same through an empty repetition
        "A = 'x'? 'y'?; B = A 'z' A;",      // productions that can match nothing
        "A = B 'x'; B = A 'y' | 'z'; C = <Unknown>; D = Missing 'x'; E = Missing? 'x';",
    };
    const char16_t *vocabulary[] = {u"x", u"y", u"z", u"q", u"var", u"BYTE", u"byte", u"[", u"]"};
    int refused = 0;
    for (const char *text : grammars) {
        SyntaxGrammar g;
        g.compile(QString::fromLatin1(text), types);
        // Every token list of up to three words, each as an identifier and as a symbol.
        for (int n = 1; n <= 3; ++n) {
            // Each token has 18 variants, 9 words times 2 types, so lists of n tokens number 18^n:
            // 18, 324 and 5832.
            int combinations = 1;
            for (int i = 0; i < n; ++i)
                combinations *= 18;
            for (int c = 0; c < combinations; ++c) {
                std::vector<std::pair<QStringView, int>> toks;
                // c is read as base-18 digits. Each digit % 2 picks type 1 or 2, and digit / 2
                // picks the word; digit 7, for example, gives "q" as type 2.
                for (int i = 0, rest = c; i < n; ++i, rest /= 18)
                    toks.emplace_back(vocabulary[rest % 18 / 2], 1 + rest % 2);
                const int newest = n - 1;
                for (int p = 0; p < g.productionCount(); ++p) {
                    // Only refusals are checked; tokens the pre-test accepts are skipped.
                    if (g.mayMatchFrom(p, toks[size_t(newest)].first, toks[size_t(newest)].second))
                        continue;
                    ++refused;
                    // lowestRead keeps the lowest index either callback touches. It stays at
                    // newest only if the match never reads an earlier token.
                    int lowestRead = newest;
                    SyntaxGrammar::Tokens access{[&](int i) {
                                                     lowestRead = std::min(lowestRead, i);
                                                     return toks[size_t(i)].first;
                                                 },
                                                 [&](int i) {
                                                     lowestRead = std::min(lowestRead, i);
                                                     return toks[size_t(i)].second;
                                                 }};
                    // -2 starts out as a value match cannot return, so if match throws, the next
                    // check fails as well.
                    int first = -2;
                    EXPECT_NO_THROW(first = g.match(p, access, newest)) << text << " production " << p;
                    // A refused production either fails with -1 or consumes nothing, which is
                    // newest + 1, the index just past the newest token.
                    EXPECT_TRUE(first == -1 || first == newest + 1) << text << " production " << p;
                    EXPECT_EQ(lowestRead, newest) << text << " production " << p;
                }
            }
        }
    }
    // At least one refusal must occur; otherwise the checks above never ran.
    EXPECT_GT(refused, 0);
}

// Matching has no memory of earlier results, so a grammar that retries the same recursion in
// several alternatives takes time exponential in the tokens, and a recursion that consumes one
// token per level nests as deep as the token list is long: such matches give up with -1.
TEST(SyntaxGrammar, RunawayMatchesGiveUp)
{
    const QStringList types = {QStringLiteral("Unknown"), QStringLiteral("Identifier"), QStringLiteral("Symbol")};
    // Each case gives a grammar, a count of "x" tokens and the first index the match is expected
    // to consume.
    const struct {
        const char *grammar;
        int tokens; // all "x"
        int expected;
    } cases[] = {
        {"L = 'x' | 'a' L 'x' | 'b' L 'x';", 3, 2},  // two retries per level, few levels: matches
        {"L = 'x' | 'a' L 'x' | 'b' L 'x';", 60, -1}, // 2^60 steps without the budget
        {"L = 'x' | L 'x';", 5, 0},                    // consumes every token
        {"L = 'x' | L 'x';", 200000, -1},              // would nest once per token
    };
    for (const auto &c : cases) {
        SyntaxGrammar g;
        g.compile(QString::fromLatin1(c.grammar), types);
        // Every token reads "x" with type 1.
        const SyntaxGrammar::Tokens access{[](int) { return QStringView(u"x"); }, [](int) { return 1; }};
        // For the first grammar, 3 tokens give 2, only the last token consumed, while 60 tokens
        // give -1. For the second grammar, 5 tokens are all consumed, giving 0, while 200000 give
        // -1 rather than nesting once per token.
        EXPECT_EQ(g.match(0, access, c.tokens - 1), c.expected) << c.grammar << " over " << c.tokens;
    }

    // A grammar text the fuzzer found taking seconds, matched as the fuzz target does: its words
    // as tokens, every production from the newest one.
    const QByteArray found("A ::= B//////<////////////'////////////////\xea//;\n"
                           "C :A= 'x'B>* <Unkn= A <S?mb C?;\n"
                           "C ::= 'x'B>* <Unknown>B ::= A C?;own>B ::= A C?;\n"
                           "C :\x00\x00\x00\x00\x00\x00\x00\x00 <Symb\xff\xff\xff\xff\xff\xff\xff\xfd\xc6= E;\n",
                           160);
    // The byte array was built with an explicit length of 160, so its embedded zero bytes are
    // kept; invalid UTF-8 becomes replacement characters.
    const QString text = QString::fromUtf8(found);
    SyntaxGrammar g;
    g.compile(text, types);
    ASSERT_GT(g.productionCount(), 3);
    // The tokens are the first 16 space-separated words, and their types cycle through 0, 1 and 2
    // by index.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 16);
    const SyntaxGrammar::Tokens access{[&](int i) { return QStringView(words[i]); }, [](int i) { return i % 3; }};
    // Each production must return an index from -1 to the word count or throw only the
    // circular-stack error.
    for (int p = 0; p < g.productionCount(); ++p) {
        try {
            const int first = g.match(p, access, int(words.size()) - 1);
            EXPECT_TRUE(first >= -1 && first <= words.size()) << p;
        } catch (const SyntaxGrammar::Error &e) {
            EXPECT_EQ(e.message, QStringLiteral("Circular stack")) << p;
        }
    }
}
