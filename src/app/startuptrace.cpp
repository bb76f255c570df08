#include "startuptrace.h"

#include <QtGlobal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The process's start on the boot-time clock, from /proc/self/stat (field 22, in clock ticks), so
// the first mark can tell how long the dynamic loader took.
double processStartMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')'); // the command name may hold blanks and parentheses
    if (close == std::string::npos)
        return -1;
    std::size_t pos = close + 2;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field)
        pos = line.find(' ', pos) + 1;
    if (pos == 0 || pos >= line.size())
        return -1;
    return std::stod(line.substr(pos)) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

double clockMs(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double nowMs()
{
    return clockMs(CLOCK_BOOTTIME);
}

} // namespace

void StartupTrace::mark(const char *what)
{
    static const bool enabled = qEnvironmentVariableIntValue("ORVEX_TRACE_STARTUP") != 0;
    if (!enabled)
        return;
    static const double first = nowMs();
    static bool started = false;
    if (!started) {
        started = true;
        // Clock ticks are coarse (10 ms): the loader's share is only a rough figure.
        std::fprintf(stderr, "orvex: process started %.0f ms before the first mark\n",
                     first - processStartMs());
    }
    // The processor time beside the wall time: on a busy machine only the first shows the wait.
    std::fprintf(stderr, "orvex: %7.1f %7.1f cpu  %s\n", nowMs() - first,
                 clockMs(CLOCK_PROCESS_CPUTIME_ID), what);
    std::fflush(stderr);
}
