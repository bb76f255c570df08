#include "scanstate.h"

#include "syntaxrules.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Asks for large pages under a big buffer that is about to be filled: faulting it in 4 KiB at a
// time costs more than writing it.
void adviseLargePages(const void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Page = 4096;
    if (bytes < (std::size_t(4) << 20))
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + Page - 1) & ~(Page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Page - 1);
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace

void ScanState::clear()
{
    pos = 0;
    complete = false;
    tokens.clear();
    ranges.clear();
    subs.clear();
    separators.clear();
    open.clear();
    openCounts.clear();
    firstLiveSub = 0;
    readEnd = 0;
    undo.clear();
    backText = backToken = NoRead;
    errors = 0;
    lastError.clear();
}

void ScanState::reserveFor(qsizetype chars)
{
    // Ordinary text has a token every few characters and a range every few lines. Growing the
    // vectors would copy them and touch new pages each time; reserved pages cost nothing until
    // something lands on them.
    const size_t tokenCount = size_t(chars / 4), rangeCount = size_t(chars / 32);
    tokens.reserve(tokenCount);
    adviseLargePages(tokens.view().data(), tokenCount * sizeof(SyntaxToken));
    ranges.reserve(rangeCount);
    adviseLargePages(ranges.view().data(), rangeCount * sizeof(TextRange));
}

void ScanState::countOpen(const BlockRule *rule, int delta)
{
    for (auto it = openCounts.begin(); it != openCounts.end(); ++it) {
        if (it->first == rule) {
            it->second += delta;
            if (it->second <= 0)
                openCounts.erase(it);
            return;
        }
    }
    if (delta > 0)
        openCounts.emplace_back(rule, delta);
}

void ScanState::recountOpen()
{
    openCounts.clear();
    for (int i : open)
        countOpen(ranges[size_t(i)].rule, 1);
}

bool ScanState::anyOpen(const SyntRule &rule) const
{
    for (const auto &[openRule, count] : openCounts) {
        if (rule.parentRule ? openRule == rule.parentRule : openRule->DisplayName == rule.BlockName)
            return true;
    }
    return false;
}
