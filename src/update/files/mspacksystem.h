#pragma once

struct mspack_system;

// The unpacking library's file access through stdio, without its habit of printing the faults it
// finds in damaged archives to stderr: the callers report those themselves.
mspack_system *quietMspackSystem();
