#pragma once

#include <sys/types.h>

// Blocks, without a time limit, until the process with the given number has ended. A process that
// is already gone (or never existed) means no wait.
void waitForProcessEnd(pid_t pid);
