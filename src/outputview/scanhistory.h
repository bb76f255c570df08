#pragma once

#include "scanstate.h"

#include <memory>
#include <vector>

// Checkpoints of a ScanState and what an edit lets the scan keep. A checkpoint every few tokens
// records how far each result list had got, what the steps before it read, and (through the
// state's undo log) how to take back their changes to earlier results; after an edit the scan
// goes back to the last checkpoint that never read the changed text. The results after it are
// kept, and once the rescan reaches a state the old scan was in they are shifted into place
// instead of being scanned again.
class ScanHistory {
public:
    explicit ScanHistory(ScanState &state);
    ~ScanHistory();

    // The state was cleared: start over with one checkpoint at its start.
    void reset();
    // The state's text changed at `pos`: `removed` characters were replaced by `added` ones.
    void rewindForEdit(int pos, int removed, int added);

    // A checkpoint is due every so many tokens.
    bool checkpointDue() const { return int(m_s.tokens.size()) - m_tokensAtLastCheckpoint >= CheckpointSpacing; }
    void addCheckpoint();

    // Whether results from before an edit wait to be taken over, and from which scan position
    // they may fit again.
    bool reusing() const { return m_reuse != nullptr; }
    int reuseFrom() const { return m_reuseFrom; }
    // Takes the old results over when the scan stands where the old scan had a checkpoint, in
    // the same state; drops them once the scan is past the old scan's last checkpoint.
    void tryReuse();
    void dropReuse();

private:
    // A checkpoint every this many tokens bounds the rescan after an edit.
    static constexpr int CheckpointSpacing = 64;
    static constexpr int NoRead = ScanState::NoRead;
    using Undo = ScanState::Undo;
    struct Checkpoint {
        int pos = 0;
        int tokens = 0, ranges = 0, subs = 0, separators = 0, undo = 0;
        int firstLiveSub = 0;
        int errors = 0;
        qsizetype readEnd = 0; // everything before this point read no further
        // The lowest offset and token index the steps up to the next checkpoint looked back at.
        int backText = NoRead, backToken = NoRead;
    };
    // The results after an edit, kept in the old text's offsets and indices until the rescan
    // reaches a state they started from; then they are shifted into place instead of rescanned.
    struct Reuse;

    std::vector<int> openAt(const Checkpoint &c) const;
    void restoreCheckpoint(size_t index);
    void keepForReuse(size_t checkpoint, int pos, int removed, int added);
    std::vector<int> oldOpenAt(const Checkpoint &c) const;
    bool takeOverFrom(size_t index);

    ScanState &m_s;
    ScanVector<Checkpoint> m_checkpoints;
    int m_tokensAtLastCheckpoint = 0;
    std::unique_ptr<Reuse> m_reuse;
    int m_reuseFrom = 0; // the scan position from which the old results may fit again
};
