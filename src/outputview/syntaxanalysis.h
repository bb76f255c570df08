#pragma once

#include "analysisfinish.h"
#include "scanhistory.h"
#include "scanstate.h"
#include "syntanalyzer.h"
#include "syntaxscanner.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <span>
#include <vector>

// The analysis of one text with one main lexer. The scan is incremental: analyze() runs until a
// position, a deadline or the end; applyEdit() keeps everything before the edit that cannot have
// looked at the changed text and rescans from the last checkpoint before it.
class SyntaxAnalysis : public QObject {
    Q_OBJECT
public:
    explicit SyntaxAnalysis(QObject *parent = nullptr);
    ~SyntaxAnalysis() override;

    void setLexer(SyntAnalyzer *lexer); // discards the analysis
    SyntAnalyzer *lexer() const { return state().main; }
    void setText(const QString &text);  // discards the analysis
    const QString &text() const { return state().text; }
    // The text changed at `pos`: `removed` characters were replaced by `added` ones.
    void applyEdit(const QString &newText, int pos, int removed, int added);

    // Scans until the scan position passes `until` (-1: the end) or `deadline` expires.
    // Returns true when the whole text is analysed.
    bool analyze(int until = -1, const QDeadlineTimer &deadline = QDeadlineTimer::Forever);
    bool isComplete() const { return state().complete; }
    int analyzedUpTo() const { return state().pos; }

    // Results of the scan.
    std::span<const SyntaxToken> tokens() const { return state().tokens.view(); }
    std::span<const TextRange> ranges() const { return state().ranges.view(); }
    std::span<const SubLexerRange> subLexerRanges() const { return state().subs.view(); }
    std::span<const LineSeparatorMark> lineSeparators() const { return state().separators.view(); }
    const std::vector<SyntAnalyzer *> &lexers() const { return state().lexers; }
    const SyntRule *tokenRule(const SyntaxToken &t) const { return state().lexers[t.lexer]->rule(t.rule); }
    // Style of a token for painting: its rule's style or the main lexer's default style.
    const SyntaxFormatDef *tokenStyle(const SyntaxToken &t) const;
    int TokenAtPos(int offset) const;
    QStringView tokenText(int index) const { return state().tokenText(index); }
    // Message of the last error raised while evaluating a block rule, if any.
    const QString &lastError() const { return state().lastError; }

    // The finishing work (see finishAnalysis): a snapshot taken here can be finished on
    // another thread while the scan goes on.
    using Snapshot = AnalysisSnapshot;
    Snapshot snapshot() const;
    static AnalysisResults finish(const Snapshot &s, const std::atomic_bool *stop = nullptr)
    {
        return finishAnalysis(s, stop);
    }
    AnalysisResults finish() const { return finish(snapshot()); }

signals:
    // A block rule raised an error (such as "Circular stack"); the scan went on.
    void errorRaised(const QString &message);
    // A lexer the analysis used changed its definition (a filled name list) or went away, sub-lexers
    // included; the analysis started over.
    void lexerChanged();

private:
    ScanState &state() { return m_scanner.state(); }
    const ScanState &state() const { return m_scanner.state(); }
    void reset();
    void lexerAdded(SyntAnalyzer *lexer);

    // The scanner moves its state forward; the history takes that state back to a checkpoint
    // after an edit and forward again onto the results it kept.
    SyntaxScanner m_scanner;
    ScanHistory m_history;
    std::vector<QMetaObject::Connection> m_lexerConnections;
};
