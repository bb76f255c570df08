#pragma once

#include "scanresults.h"
#include "scanvector.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <utility>
#include <vector>

class SyntAnalyzer;
class SyntRule;

// What one scan of a text works on and has produced so far. The scanner moves it forward a step
// at a time; the scan history takes it back to a checkpoint or forward onto earlier results.
struct ScanState {
    static constexpr int NoRead = 0x7fffffff;
    // A change a step made to a result that existed before the step, with the value it replaced.
    struct Undo {
        enum Kind : std::uint8_t { RangeEnd, SubEnd, TokenRule } kind;
        int index;
        int a, b; // previous values
        qint16 type;
    };

    QString text;
    SyntAnalyzer *main = nullptr;
    std::vector<SyntAnalyzer *> lexers; // SyntaxToken::lexer indexes these

    int pos = 0;
    bool complete = false;
    ScanVector<SyntaxToken> tokens;
    ScanVector<TextRange> ranges;
    ScanVector<SubLexerRange> subs;
    ScanVector<LineSeparatorMark> separators;
    std::vector<int> open;
    // Open ranges per rule, so parent tests and closing rules need not walk a long open list.
    std::vector<std::pair<const BlockRule *, int>> openCounts;
    int firstLiveSub = 0;
    qsizetype readEnd = 0;
    ScanVector<Undo> undo;
    // The lowest offset and token index the steps since the last checkpoint looked back at.
    int backText = NoRead, backToken = NoRead;
    int errors = 0;
    QString lastError;

    // Forgets the results; the text and the lexers stay.
    void clear();
    // Sets room aside for the results of a text of `chars` characters.
    void reserveFor(qsizetype chars);

    QStringView tokenText(int index) const
    {
        const SyntaxToken &t = tokens[size_t(index)];
        return QStringView(text).mid(t.start, t.end - t.start);
    }
    void noteRead(qsizetype end)
    {
        if (end > readEnd)
            readEnd = end;
    }
    void noteBackText(int offset)
    {
        if (offset < backText)
            backText = offset;
    }
    void noteBackToken(int index)
    {
        if (index < backToken) {
            backToken = index;
            noteBackText(index >= 0 ? tokens[size_t(index)].start : -1);
        }
    }

    void countOpen(const BlockRule *rule, int delta);
    void recountOpen(); // after `open` was replaced
    // Whether a range that `rule` names as its block is open.
    bool anyOpen(const SyntRule &rule) const;
};
