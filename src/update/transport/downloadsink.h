#pragma once

#include <QString>

// Where a download's body goes, block by block. The transport knows nothing else about it.
class DownloadSink {
public:
    virtual ~DownloadSink();
    // Takes the next block; false stops the download, and errorString() says why.
    virtual bool write(const char *data, qsizetype size) = 0;
    virtual QString errorString() const { return {}; }
};
