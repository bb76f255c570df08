#pragma once

// Waiting for an editor's background analysis and reading the rule of a token, for the tests of the
// editor alone and of the editor in the window.
#include "syntaxmemo.h"
#include "syntaxpainter.h"

#include <QDeadlineTimer>
#include <QTest>
#include <functional>
#include <string>

namespace EditorTest {

inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Waits until the background analysis of the memo's text is complete and its results are in.
inline bool settled(SyntaxMemo &memo)
{
    const BackgroundAnalysis &a = memo.syntaxPainter()->analysis();
    return waitFor([&] { return a.analysis().isComplete() && a.resultsCurrent(); });
}

// The rule name of the token that covers the first occurrence of `word` after `after`.
inline std::string ruleAt(const SyntaxMemo &memo, const QString &word, const QString &after = {})
{
    const QString text = memo.toPlainText();
    const qsizetype from = after.isEmpty() ? 0 : text.indexOf(after) + after.size();
    const int at = int(text.indexOf(word, from));
    const SyntaxAnalysis &a = memo.syntaxPainter()->analysis().analysis();
    const int index = a.TokenAtPos(at);
    if (at < 0 || index < 0)
        return "<none>";
    return a.tokenRule(a.tokens()[size_t(index)])->DisplayName.toStdString();
}

} // namespace EditorTest
