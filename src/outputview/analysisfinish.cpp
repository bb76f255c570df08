#include "analysisfinish.h"

#include "lineindex.h"
#include "syntaxrules.h"

#include <algorithm>

// Turns a scan snapshot into the editor's extra painting. First comes one range style per styled
// sub-lexer range. Then each block range gets its fold span, its staple and its caret-dependent
// range styles, and then each mark gets a separator line. If `stop` is set, whatever has been
// built so far is returned.
AnalysisResults finishAnalysis(const AnalysisSnapshot &s, const std::atomic_bool *stop)
{
    AnalysisResults out;
    const LineIndex lines(s.text);
    const int textEnd = int(s.text.size());
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };

    for (const SubLexerRange &sub : s.subs) {
        if (stopped())
            return out;
        if (sub.rule->styleIndex < 0)
            continue;
        RangeStyle rs;
        rs.start = sub.start;
        // A negative end marks a sub-lexer range still open at the end of the text.
        rs.end = sub.end < 0 ? textEnd : sub.end;
        rs.lexer = sub.rule->lexer;
        rs.style = sub.rule->styleIndex;
        out.rangeStyles.push_back(rs);
    }
    const int tokenCount = int(s.tokens.size());
    for (const TextRange &r : s.ranges) {
        if (stopped())
            return out;
        const BlockRule &rule = *r.rule;
        // A range whose end token is missing or outside the token list is unclosed. It gets no
        // fold or staple, its cpRange area runs to the end of the text, and only dhBound styles
        // it.
        const bool closed = r.endToken >= 0 && r.endToken < tokenCount;
        if (r.startToken >= tokenCount)
            continue;
        const SyntaxToken &st = s.tokens[size_t(r.startToken)];
        const SyntaxToken *et = closed ? &s.tokens[size_t(r.endToken)] : nullptr;
        if (closed && et->end > st.start) {
            // The end line comes from the last character inside the range, since et->end is one
            // past it; the max keeps it from falling before the start.
            LineSpan span{lines.lineOf(st.start), lines.lineOf(std::max<int>(st.start, et->end - 1)), st.start,
                          et->end, &rule};
            // Only a range covering two or more lines is offered for folding.
            if (!rule.NotCollapsed && span.endLine > span.startLine)
                out.foldRanges.push_back(span);
            if (rule.DrawStaple)
                out.staples.push_back(span);
        }
        if (rule.styleIndex < 0 || rule.DynHighlight == dhNone)
            continue;
        RangeStyle base;
        base.lexer = rule.lexer;
        base.style = rule.styleIndex;
        base.lineHighlight = rule.Highlight;
        base.caretDependent = rule.HighlightPos != cpAny;
        base.inverted = rule.HighlightPos == cpOutOfRange;
        // The caret area is the whole range for cpRange and cpOutOfRange, the opening token alone
        // for cpBoundTagBegin, and otherwise both tokens as two areas.
        switch (rule.HighlightPos) {
        case cpRange:
        case cpOutOfRange:
            base.areaStart = st.start;
            base.areaEnd = et ? int(et->end) : textEnd;
            break;
        case cpBoundTagBegin:
            base.areaStart = st.start;
            base.areaEnd = st.end;
            break;
        default:
            base.areaStart = st.start;
            base.areaEnd = st.end;
            if (et) {
                base.area2Start = et->start;
                base.area2End = et->end;
            }
            break;
        }
        auto add = [&](int a, int b) {
            // An empty span (a == b) is still added; only a reversed one is skipped.
            if (b < a)
                return;
            RangeStyle rs = base;
            rs.start = a;
            rs.end = b;
            out.rangeStyles.push_back(rs);
        };
        switch (rule.DynHighlight) {
        case dhBound:
            add(st.start, st.end);
            // A range that ends on its opening token is styled once.
            if (et && et != &st)
                add(et->start, et->end);
            break;
        case dhRangeNoBound:
            if (et)
                add(st.end, et->start);
            break;
        case dhRange:
            if (et)
                add(st.start, et->end);
            break;
        case dhNone: break;
        }
    }
    for (const LineSeparatorMark &m : s.separators) {
        if (stopped())
            return out;
        out.separators.push_back({lines.lineOf(m.offset), m.rule->LinePos == lbBottom, m.rule});
    }
    return out;
}
