/*
 * Defines the sink's virtual destructor out of line, in this one file.
 */
#include "downloadsink.h"

DownloadSink::~DownloadSink() = default;
