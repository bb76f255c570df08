// Feeds arbitrary text through every lexer the output pane uses (configuration text as BASIC,
// assembler and C) and checks the incremental scan against a full one: the input's head says
// where an edit falls, how much it removes and what it inserts, and after the edit the analysis
// must equal a fresh analysis of the edited text, as it must while someone types.
#include "syntaxanalysis.h"
#include "syntaxmanager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

SyntaxManager &library()
{
    static SyntaxManager manager;
    return manager;
}

void checkTokens(const SyntaxAnalysis &a)
{
    qint32 start = 0;
    for (const SyntaxToken &t : a.tokens()) {
        if (t.start < start || t.end < t.start || t.end > a.text().size())
            std::abort();
        start = t.start;
    }
}

bool sameAnalysis(const SyntaxAnalysis &a, const SyntaxAnalysis &b)
{
    if (a.tokens().size() != b.tokens().size() || a.ranges().size() != b.ranges().size() ||
        a.subLexerRanges().size() != b.subLexerRanges().size())
        return false;
    for (size_t i = 0; i < a.tokens().size(); ++i) {
        const SyntaxToken &x = a.tokens()[i];
        const SyntaxToken &y = b.tokens()[i];
        if (x.start != y.start || x.end != y.end || x.type != y.type ||
            a.tokenRule(x) != b.tokenRule(y))
            return false;
    }
    for (size_t i = 0; i < a.ranges().size(); ++i) {
        const TextRange &x = a.ranges()[i];
        const TextRange &y = b.ranges()[i];
        if (x.rule != y.rule || x.startToken != y.startToken || x.endToken != y.endToken)
            return false;
    }
    for (size_t i = 0; i < a.subLexerRanges().size(); ++i) {
        const SubLexerRange &x = a.subLexerRanges()[i];
        const SubLexerRange &y = b.subLexerRanges()[i];
        if (x.rule != y.rule || x.start != y.start || x.end != y.end)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const int length = int(text.size());
    const int pos = length == 0 ? 0 : data[0] * length / 256;
    const int removed = std::min(int(data[1] % 8), length - pos);
    const QString added = text.mid(data[2] % std::max(1, length), data[2] / 32);
    QString edited = text;
    edited.replace(pos, removed, added);

    for (int i = 0; i < library().count(); ++i) {
        SyntAnalyzer *lexer = library().analyzer(i);
        SyntaxAnalysis incremental;
        incremental.setLexer(lexer);
        incremental.setText(text);
        // Half the inputs edit a scan that stopped part-way, as the pane's time slices leave it.
        incremental.analyze(data[1] & 8 ? pos : -1);
        checkTokens(incremental);
        incremental.applyEdit(edited, pos, removed, int(added.size()));
        incremental.analyze();

        SyntaxAnalysis full;
        full.setLexer(lexer);
        full.setText(edited);
        full.analyze();
        checkTokens(full);
        if (!sameAnalysis(incremental, full))
            std::abort();
        full.finish();
    }
    return 0;
}
