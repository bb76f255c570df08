#include "scanhistory.h"

#include <algorithm>

struct ScanHistory::Reuse {
    // Old offsets at or past dirtyEnd are at offset + delta now; before dirtyStart they are unchanged.
    int delta = 0;
    int dirtyStart = 0, dirtyEnd = 0;
    // Old indices of the first old results; they stay readable through the containers' old().
    int tokenBase = 0, rangeBase = 0, subBase = 0, separatorBase = 0, undoBase = 0;
    size_t checkpointBase = 0;
    struct Change {
        Undo undo;
        int a, b; // values the old scan left behind
        qint16 type;
    };
    std::vector<Change> undo;
    std::vector<int> backText, backToken; // lowest over all steps from old checkpoint i to the end
    size_t next = 0;                      // the next old checkpoint to try
    // Ranges opened before the kept part and still open at its start.
    struct OpenBefore {
        int index;
        const BlockRule *rule;
        int identStart, identEnd; // old text offsets of its identifier
        int closedAt; // position in the old undo log of the step that closed it; NoRead: never
    };
    std::vector<OpenBefore> openBefore;
    // The same for the kept ranges.
    std::vector<int> closedAt;
    // Sub-lexer ranges before the kept part that were not known to have ended there, as the old
    // scan left them.
    int subsBeforeFrom = 0;
    std::vector<SubLexerRange> subsBefore;
    // Where the old scan stopped.
    int pos = 0;
    bool complete = false;
    std::vector<int> open;
    int firstLiveSub = 0;
    qsizetype readEnd = 0;
    int tokensAtLastCheckpoint = 0;
    int errors = 0;
    QString lastError;
};

ScanHistory::ScanHistory(ScanState &state) : m_s(state) {}

ScanHistory::~ScanHistory() = default;

void ScanHistory::reset()
{
    m_checkpoints.clear();
    m_reuse.reset();
    addCheckpoint();
}

void ScanHistory::addCheckpoint()
{
    if (!m_checkpoints.empty()) {
        m_checkpoints.back().backText = m_s.backText;
        m_checkpoints.back().backToken = m_s.backToken;
    }
    m_s.backText = m_s.backToken = NoRead;
    Checkpoint c;
    c.pos = m_s.pos;
    c.tokens = int(m_s.tokens.size());
    c.ranges = int(m_s.ranges.size());
    c.subs = int(m_s.subs.size());
    c.separators = int(m_s.separators.size());
    c.undo = int(m_s.undo.size());
    c.firstLiveSub = m_s.firstLiveSub;
    c.errors = m_s.errors;
    c.readEnd = m_s.readEnd;
    m_checkpoints.push_back(c);
    m_tokensAtLastCheckpoint = int(m_s.tokens.size());
}

// Checkpoints keep no copy of the open list, so that they can be close together however many
// ranges stay open: the ranges open at a checkpoint are those still open now that existed then,
// and those a later step closed.
std::vector<int> ScanHistory::openAt(const Checkpoint &c) const
{
    std::vector<int> open;
    for (int i : m_s.open) {
        if (i < c.ranges)
            open.push_back(i);
    }
    const size_t kept = open.size();
    for (size_t i = m_s.undo.size(); i-- > size_t(c.undo);) {
        if (m_s.undo[i].kind == Undo::RangeEnd && m_s.undo[i].index < c.ranges)
            open.push_back(m_s.undo[i].index);
    }
    if (open.size() > kept) {
        std::sort(open.begin() + qsizetype(kept), open.end());
        std::inplace_merge(open.begin(), open.begin() + qsizetype(kept), open.end());
    }
    return open;
}

void ScanHistory::restoreCheckpoint(size_t index)
{
    const Checkpoint c = m_checkpoints[index];
    m_s.open = openAt(c);
    while (int(m_s.undo.size()) > c.undo) {
        const Undo u = m_s.undo.back();
        m_s.undo.pop_back();
        switch (u.kind) {
        case Undo::RangeEnd:
            if (u.index < c.ranges)
                m_s.ranges[size_t(u.index)].endToken = u.a;
            break;
        case Undo::SubEnd:
            if (u.index < c.subs) {
                m_s.subs[size_t(u.index)].end = u.a;
                m_s.subs[size_t(u.index)].condEnd = u.b;
            }
            break;
        case Undo::TokenRule:
            if (u.index < c.tokens) {
                SyntaxToken &t = m_s.tokens[size_t(u.index)];
                t.rule = quint16(u.a);
                t.lexer = quint8(u.b);
                t.type = u.type;
            }
            break;
        }
    }
    m_s.tokens.resize(size_t(c.tokens));
    m_s.ranges.resize(size_t(c.ranges));
    m_s.subs.resize(size_t(c.subs));
    m_s.separators.resize(size_t(c.separators));
    m_s.recountOpen();
    m_s.firstLiveSub = c.firstLiveSub;
    m_s.readEnd = c.readEnd;
    m_s.errors = c.errors;
    m_s.backText = m_s.backToken = NoRead;
    m_s.pos = c.pos;
    m_s.complete = false;
    m_checkpoints.resize(index + 1);
    m_tokensAtLastCheckpoint = c.tokens;
}

void ScanHistory::rewindForEdit(int pos, int removed, int added)
{
    // The last checkpoint whose past never looked at the changed characters.
    size_t keep = 0;
    for (size_t i = m_checkpoints.size(); i-- > 0;) {
        if (m_checkpoints[i].readEnd <= pos && m_checkpoints[i].pos <= pos) {
            keep = i;
            break;
        }
    }
    keepForReuse(keep, pos, removed, added);
    restoreCheckpoint(keep);
}

void ScanHistory::keepForReuse(size_t checkpoint, int pos, int removed, int added)
{
    if (m_reuse) {
        // Edits before the rescan caught up: one changed span covers them all.
        Reuse &r = *m_reuse;
        const int curDirtyEnd = r.dirtyEnd + r.delta;
        const int end = pos + removed;
        const int oldStart = pos < r.dirtyStart ? pos : pos >= curDirtyEnd ? pos - r.delta : r.dirtyStart;
        const int oldEnd = end <= r.dirtyStart ? end : end >= curDirtyEnd ? end - r.delta : r.dirtyEnd;
        r.dirtyStart = std::min(r.dirtyStart, oldStart);
        r.dirtyEnd = std::max(r.dirtyEnd, oldEnd);
        r.delta += added - removed;
        r.next = r.checkpointBase;
        m_reuseFrom = r.dirtyEnd + r.delta;
        return;
    }
    if (checkpoint + 1 >= m_checkpoints.size())
        return; // too little after the edit to be worth keeping
    m_checkpoints.back().backText = m_s.backText;
    m_checkpoints.back().backToken = m_s.backToken;
    const Checkpoint k = m_checkpoints[checkpoint];
    const std::vector<int> openAtKeep = openAt(k);
    auto r = std::make_unique<Reuse>();
    r->delta = added - removed;
    r->dirtyStart = pos;
    r->dirtyEnd = pos + removed;
    r->tokenBase = k.tokens;
    r->rangeBase = k.ranges;
    r->subBase = k.subs;
    r->separatorBase = k.separators;
    r->undoBase = k.undo;
    r->checkpointBase = checkpoint + 1;
    r->next = r->checkpointBase;
    r->undo.reserve(m_s.undo.size() - size_t(k.undo));
    for (size_t i = size_t(k.undo); i < m_s.undo.size(); ++i) {
        const Undo &u = m_s.undo[i];
        Reuse::Change c{u, 0, 0, 0};
        switch (u.kind) {
        case Undo::RangeEnd: c.a = m_s.ranges[size_t(u.index)].endToken; break;
        case Undo::SubEnd:
            c.a = m_s.subs[size_t(u.index)].end;
            c.b = m_s.subs[size_t(u.index)].condEnd;
            break;
        case Undo::TokenRule: {
            const SyntaxToken &t = m_s.tokens[size_t(u.index)];
            c.a = t.rule;
            c.b = t.lexer;
            c.type = t.type;
            break;
        }
        }
        r->undo.push_back(c);
    }
    const size_t n = m_checkpoints.size() - r->checkpointBase;
    r->backText.resize(n);
    r->backToken.resize(n);
    int text = NoRead, token = NoRead;
    for (size_t i = n; i-- > 0;) {
        const Checkpoint &p = m_checkpoints[r->checkpointBase + i];
        text = std::min(text, p.backText);
        token = std::min(token, p.backToken);
        r->backText[i] = text;
        r->backToken[i] = token;
    }
    // Ranges of the part before stay open at most as long as they were open there; their
    // identifiers lie before the edit, since nothing before the checkpoint read past it.
    for (int i : openAtKeep) {
        const SyntaxToken &ident = m_s.tokens[size_t(m_s.ranges[size_t(i)].identToken)];
        r->openBefore.push_back({i, m_s.ranges[size_t(i)].rule, ident.start, ident.end, NoRead});
    }
    r->closedAt.assign(m_s.ranges.size() - size_t(k.ranges), NoRead);
    for (size_t i = size_t(k.undo); i < m_s.undo.size(); ++i) {
        const Undo &u = m_s.undo[i];
        if (u.kind != Undo::RangeEnd)
            continue;
        if (u.index >= k.ranges) {
            r->closedAt[size_t(u.index - k.ranges)] = int(i);
            continue;
        }
        const auto it = std::lower_bound(r->openBefore.begin(), r->openBefore.end(), u.index,
                                         [](const Reuse::OpenBefore &o, int index) { return o.index < index; });
        if (it != r->openBefore.end() && it->index == u.index)
            it->closedAt = int(i);
    }
    r->subsBeforeFrom = std::min(k.firstLiveSub, std::max(k.subs - 1, 0));
    r->subsBefore.assign(m_s.subs.cbegin() + r->subsBeforeFrom, m_s.subs.cbegin() + k.subs);
    r->pos = m_s.pos;
    r->complete = m_s.complete;
    r->open = m_s.open;
    r->firstLiveSub = m_s.firstLiveSub;
    r->readEnd = m_s.readEnd;
    r->tokensAtLastCheckpoint = m_tokensAtLastCheckpoint;
    r->errors = m_s.errors;
    r->lastError = m_s.lastError;
    // Everything from the kept checkpoint on stays where it is, behind the end of the rescan.
    m_s.tokens.markOld(size_t(k.tokens));
    m_s.ranges.markOld(size_t(k.ranges));
    m_s.subs.markOld(size_t(k.subs));
    m_s.separators.markOld(size_t(k.separators));
    m_s.undo.markOld(size_t(k.undo));
    m_checkpoints.markOld(r->checkpointBase);
    m_reuse = std::move(r);
    m_reuseFrom = pos + added;
}

void ScanHistory::dropReuse()
{
    m_reuse.reset();
    m_s.tokens.dropOld();
    m_s.ranges.dropOld();
    m_s.subs.dropOld();
    m_s.separators.dropOld();
    m_s.undo.dropOld();
    m_checkpoints.dropOld();
}

void ScanHistory::tryReuse()
{
    Reuse &r = *m_reuse;
    const size_t end = m_checkpoints.oldEnd();
    while (r.next < end && m_checkpoints.old(r.next).pos + r.delta < m_s.pos)
        ++r.next;
    if (r.next >= end) {
        dropReuse(); // past the last point the old scan could be taken up again
        return;
    }
    if (m_checkpoints.old(r.next).pos + r.delta == m_s.pos && takeOverFrom(r.next))
        m_reuse.reset(); // the containers took their old results back
}

// The ranges the old scan had open at its checkpoint `c`, in order of opening.
std::vector<int> ScanHistory::oldOpenAt(const Checkpoint &c) const
{
    const Reuse &r = *m_reuse;
    std::vector<int> open;
    for (const Reuse::OpenBefore &o : r.openBefore) {
        if (o.closedAt >= c.undo)
            open.push_back(o.index);
    }
    for (int i = r.rangeBase; i < c.ranges; ++i) {
        const int closedAt = r.closedAt[size_t(i - r.rangeBase)];
        // Made open (not ended at once) and not yet closed at `c`.
        if ((m_s.ranges.old(size_t(i)).endToken < 0 || closedAt != NoRead) && closedAt >= c.undo)
            open.push_back(i);
    }
    return open;
}

// The steps the old scan made from checkpoint `index` on depend on: the text they read, which
// must lie past the changed span; the tokens they looked back at, which must equal ours; the
// open ranges (rules and identifiers); and the sub-lexer ranges, of which none may be in force.
// When all of that agrees they would run again exactly as before, so their results are taken
// over, shifted by the change in length.
bool ScanHistory::takeOverFrom(size_t index)
{
    Reuse &r = *m_reuse;
    const Checkpoint c = m_checkpoints.old(index);
    const size_t ci = index - r.checkpointBase;
    if (r.backText[ci] < r.dirtyEnd)
        return false;
    const int firstRead = std::min(r.backToken[ci], c.tokens);
    if (firstRead < r.tokenBase)
        return false;
    const int window = c.tokens - firstRead;
    const int tokenDelta = int(m_s.tokens.size()) - c.tokens;
    if (int(m_s.tokens.size()) < window)
        return false;

    for (size_t i = size_t(m_s.firstLiveSub); i < m_s.subs.size(); ++i) {
        if (m_s.subs[i].end < 0 || m_s.subs[i].end > m_s.pos)
            return false;
    }
    auto oldSub = [&](int i) -> const SubLexerRange & {
        return i >= r.subBase ? m_s.subs.old(size_t(i)) : r.subsBefore[size_t(i - r.subsBeforeFrom)];
    };
    // Ended ones as the old scan left them; one still open at the checkpoint has an entry below.
    for (int i = c.firstLiveSub; i < c.subs; ++i) {
        if (i < r.subsBeforeFrom || oldSub(i).end < 0 || oldSub(i).end > c.pos)
            return false;
    }
    {
        // A sub-lexer range does not open again right where the same rule's range ended.
        const SubAnalyzerRule *oldRule = c.subs > 0 ? oldSub(c.subs - 1).rule : nullptr;
        const int oldEnd = c.subs > 0 ? oldSub(c.subs - 1).end : -1;
        const bool oldAtEnd = oldRule && oldEnd == c.pos;
        const bool newAtEnd = !m_s.subs.empty() && m_s.subs.back().end == m_s.pos;
        if (oldAtEnd != newAtEnd || (newAtEnd && oldRule != m_s.subs.back().rule))
            return false;
    }

    const std::vector<int> cOpen = oldOpenAt(c);
    if (cOpen.size() != m_s.open.size())
        return false;
    // Old text that lies outside the changed span, as it reads now.
    auto oldText = [&](int start, int end, QStringView *out) {
        if (end <= r.dirtyStart)
            *out = QStringView(m_s.text).mid(start, end - start);
        else if (start >= r.dirtyEnd)
            *out = QStringView(m_s.text).mid(start + r.delta, end - start);
        else
            return false;
        return true;
    };
    for (size_t i = 0; i < cOpen.size(); ++i) {
        const TextRange &now = m_s.ranges[size_t(m_s.open[i])];
        const int old = cOpen[i];
        QStringView ident;
        if (old >= r.rangeBase) {
            const TextRange &range = m_s.ranges.old(size_t(old));
            if (range.rule != now.rule || range.identToken < r.tokenBase)
                return false;
            const SyntaxToken &t = m_s.tokens.old(size_t(range.identToken));
            if (!oldText(t.start, t.end, &ident))
                return false;
        } else {
            const auto it = std::lower_bound(r.openBefore.cbegin(), r.openBefore.cend(), old,
                                             [](const Reuse::OpenBefore &o, int i) { return o.index < i; });
            if (it == r.openBefore.cend() || it->index != old || it->rule != now.rule ||
                !oldText(it->identStart, it->identEnd, &ident))
                return false;
        }
        if (ident != m_s.tokenText(now.identToken))
            return false;
    }

    // The tokens looked back at, as they were at the checkpoint: later tag detection may have
    // changed their types since.
    std::vector<qint16> types(static_cast<size_t>(window));
    std::vector<bool> seen(static_cast<size_t>(window));
    for (int j = 0; j < window; ++j)
        types[size_t(j)] = m_s.tokens.old(size_t(firstRead + j)).type;
    // Open lists are in order of opening, so by range index.
    auto openPos = [&](int old) {
        const auto it = std::lower_bound(cOpen.cbegin(), cOpen.cend(), old);
        return it != cOpen.cend() && *it == old ? int(it - cOpen.cbegin()) : int(cOpen.size());
    };
    for (size_t i = size_t(c.undo - r.undoBase); i < r.undo.size(); ++i) {
        const Undo &u = r.undo[i].undo;
        switch (u.kind) {
        case Undo::TokenRule:
            if (u.index < c.tokens) {
                if (u.index < firstRead)
                    return false;
                const size_t j = size_t(u.index - firstRead);
                if (!seen[j]) {
                    seen[j] = true;
                    types[j] = u.type;
                }
            }
            break;
        case Undo::SubEnd:
            if (u.index < c.subs)
                return false;
            break;
        case Undo::RangeEnd:
            if (u.index < c.ranges && openPos(u.index) >= int(cOpen.size()))
                return false;
            break;
        }
    }
    for (int j = 0; j < window; ++j) {
        const SyntaxToken &o = m_s.tokens.old(size_t(firstRead + j));
        const SyntaxToken &t = m_s.tokens[size_t(int(m_s.tokens.size()) - window + j)];
        if (o.start + r.delta != t.start || o.end + r.delta != t.end || types[size_t(j)] != t.type)
            return false;
    }

    // Same state: take the old results back.
    const int rangeDelta = int(m_s.ranges.size()) - c.ranges;
    const int subDelta = int(m_s.subs.size()) - c.subs;
    const int separatorDelta = int(m_s.separators.size()) - c.separators;
    const int undoDelta = int(m_s.undo.size()) - c.undo;
    const int errorDelta = m_s.errors - c.errors;
    const std::vector<int> openNow = m_s.open;
    auto mapRange = [&](int old) {
        if (old < 0)
            return old;
        return old >= c.ranges ? old + rangeDelta : openNow[size_t(openPos(old))];
    };
    auto mapToken = [&](int old) { return old < 0 ? old : old + tokenDelta; };

    for (size_t i = size_t(c.undo - r.undoBase); i < r.undo.size(); ++i) {
        const Reuse::Change &ch = r.undo[i];
        if (ch.undo.kind == Undo::TokenRule && ch.undo.index < c.tokens) {
            SyntaxToken &t = m_s.tokens[size_t(mapToken(ch.undo.index))];
            t.rule = quint16(ch.a);
            t.lexer = quint8(ch.b);
            t.type = ch.type;
        } else if (ch.undo.kind == Undo::RangeEnd && ch.undo.index < c.ranges) {
            m_s.ranges[size_t(mapRange(ch.undo.index))].endToken = mapToken(ch.a);
        }
    }

    m_checkpoints.back().backText = m_s.backText;
    m_checkpoints.back().backToken = m_s.backToken;
    const qsizetype readEnd = m_s.readEnd;
    // Every sub-lexer range before the checkpoint has ended, so any start at or below ours will do.
    const int firstLiveSub = m_s.firstLiveSub;
    auto mapFirstLiveSub = [&](int old) { return old >= c.subs ? old + subDelta : firstLiveSub; };
    const int delta = r.delta;

    m_s.tokens.spliceOld(size_t(c.tokens), [delta](SyntaxToken t) {
        t.start += delta;
        t.end += delta;
        return t;
    });
    m_s.ranges.spliceOld(size_t(c.ranges), [&](TextRange x) {
        x.startToken = mapToken(x.startToken);
        x.endToken = mapToken(x.endToken);
        x.identToken = mapToken(x.identToken);
        x.condStart = mapToken(x.condStart);
        x.condEnd = mapToken(x.condEnd);
        x.parent = mapRange(x.parent);
        return x;
    });
    m_s.subs.spliceOld(size_t(c.subs), [delta](SubLexerRange x) {
        x.condStart += delta;
        x.start += delta;
        if (x.end >= 0)
            x.end += delta;
        if (x.condEnd >= 0)
            x.condEnd += delta;
        return x;
    });
    m_s.separators.spliceOld(size_t(c.separators), [delta](LineSeparatorMark m) {
        m.offset += delta;
        return m;
    });
    m_s.undo.spliceOld(size_t(c.undo), [&](Undo u) {
        switch (u.kind) {
        case Undo::TokenRule: u.index = mapToken(u.index); break;
        case Undo::RangeEnd:
            u.index = mapRange(u.index);
            u.a = mapToken(u.a);
            break;
        case Undo::SubEnd:
            u.index += subDelta;
            if (u.a >= 0)
                u.a += delta;
            if (u.b >= 0)
                u.b += delta;
            break;
        }
        return u;
    });
    m_checkpoints.spliceOld(index, [&](Checkpoint p) {
        p.pos += delta;
        p.tokens += tokenDelta;
        p.ranges += rangeDelta;
        p.subs += subDelta;
        p.separators += separatorDelta;
        p.undo += undoDelta;
        p.firstLiveSub = mapFirstLiveSub(p.firstLiveSub);
        p.errors += errorDelta;
        p.readEnd = std::max(p.readEnd + delta, readEnd);
        if (p.backText != NoRead)
            p.backText += delta;
        if (p.backToken != NoRead)
            p.backToken = mapToken(p.backToken);
        return p;
    });
    m_s.backText = m_checkpoints.back().backText;
    m_s.backToken = m_checkpoints.back().backToken;

    m_s.pos = r.pos + delta;
    m_s.complete = r.complete;
    m_s.open.clear();
    for (int o : r.open)
        m_s.open.push_back(mapRange(o));
    m_s.recountOpen();
    m_s.firstLiveSub = mapFirstLiveSub(r.firstLiveSub);
    m_s.readEnd = std::max(r.readEnd + delta, readEnd);
    m_tokensAtLastCheckpoint = r.tokensAtLastCheckpoint + tokenDelta;
    if (r.errors > c.errors)
        m_s.lastError = r.lastError;
    m_s.errors += r.errors - c.errors;
    return true;
}
