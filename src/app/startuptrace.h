#pragma once

// With ORVEX_TRACE_STARTUP=1 in the environment, writes "orvex: <ms> <cpu ms> cpu <what>" to
// stderr at each step of start-up: the wall-clock milliseconds counted from the first mark and the
// processor time the process has used since it began (the dynamic loader included), so a slow
// start can be taken apart step by step without a profiler.
namespace StartupTrace {
void mark(const char *what);
}
