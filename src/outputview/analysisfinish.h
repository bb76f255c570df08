#pragma once

#include "scanresults.h"

#include <QString>
#include <atomic>
#include <vector>

class SyntAnalyzer;

// What the editor paints beyond token styles; computed once the scan reached the end.
struct RangeStyle {
    int start = 0;
    int end = 0;
    const SyntAnalyzer *lexer = nullptr;
    int style = -1; // index into lexer->formats()
    bool lineHighlight = false;
    bool caretDependent = false;
    bool inverted = false; // shown while the caret is outside the area
    // Caret area(s) of a caret-dependent style.
    int areaStart = 0, areaEnd = 0, area2Start = -1, area2End = -1;

    bool shownForCaret(int caret) const
    {
        if (!caretDependent)
            return true;
        const bool inside = (caret >= areaStart && caret <= areaEnd) ||
                            (area2Start >= 0 && caret >= area2Start && caret <= area2End);
        return inside != inverted;
    }
};

struct LineSpan {
    int startLine = 0; // 0-based lines
    int endLine = 0;
    int startOffset = 0;
    int endOffset = 0;
    const BlockRule *rule = nullptr;
};

struct SeparatorLine {
    int line = 0;        // 0-based
    bool below = false;  // drawn below the line (lbBottom) or above it (lbTop)
    const BlockRule *rule = nullptr;
};

struct AnalysisResults {
    std::vector<RangeStyle> rangeStyles;
    std::vector<LineSpan> foldRanges; // closed ranges offered for folding
    std::vector<LineSpan> staples;
    std::vector<SeparatorLine> separators;
};

// A copy of a scan's results that another thread can finish while the scan goes on.
struct AnalysisSnapshot {
    QString text;
    std::vector<SyntaxToken> tokens;
    std::vector<TextRange> ranges;
    std::vector<SubLexerRange> subs;
    std::vector<LineSeparatorMark> separators;
};

// The finishing work: range styles, folding, staples and separator lines. Reads only the
// snapshot, so it can run on another thread; `stop` is checked between items.
AnalysisResults finishAnalysis(const AnalysisSnapshot &s, const std::atomic_bool *stop = nullptr);
