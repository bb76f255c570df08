#pragma once

// With ORVEX_TRACE_STARTUP=1 in the environment, writes "orvex: <ms> <what>" to stderr at each
// step of start-up, the milliseconds counted from the first mark, so a slow start can be
// taken apart step by step without a profiler.
namespace StartupTrace {
void mark(const char *what);
}
