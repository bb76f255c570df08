#pragma once

#include <QtGlobal>

class BlockRule;
class SubAnalyzerRule;

// One token: [start, end) in characters, its rule (by lexer slot and rule index) and type.
struct SyntaxToken {
    qint32 start = 0;
    qint32 end = 0;
    qint16 type = 0;
    quint8 lexer = 0; // slot in SyntaxAnalysis::lexers()
    quint16 rule = 0; // SyntAnalyzer::rule(index) of that lexer
};

struct TextRange {
    int startToken = 0;
    int endToken = -1; // -1 while open
    const BlockRule *rule = nullptr;
    int identToken = 0;
    int parent = -1;    // innermost range open when this one was made
    int condStart = 0;  // tokens its conditions covered
    int condEnd = 0;
};

struct SubLexerRange {
    const SubAnalyzerRule *rule = nullptr;
    int condStart = 0; // where the start expression matched
    int start = 0;     // where the sub-lexer takes over
    int end = -1;      // -1 while open
    int condEnd = -1;  // where the end expression's match ends
};

struct LineSeparatorMark {
    const BlockRule *rule = nullptr;
    int offset = 0; // a character on the line the separator is drawn above (lbTop) or below
};
