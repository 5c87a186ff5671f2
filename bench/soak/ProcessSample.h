// One reading of a running program's resources, taken from outside: its memory, open files and
// threads from /proc, the X resources its connections hold from the X-Resource extension, and on
// request its heap as glibc's allocator counts it.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

namespace soak {

struct ProcessSample {
    long rssKb = -1;      // resident set: what the figures were
    long anonKb = -1;     // of it, private memory (the heap, thread stacks, driver buffers)
    long fileKb = -1;     // of it, mapped files (libraries: Mesa, LLVM)
    long brkKb = -1;      // resident in the main heap ([heap], glibc's main arena)
    long mmapAnonKb = -1; // resident in anonymous mappings: other arenas, large blocks, JIT code
    long mappings = -1;   // the number of mappings
    long fds = -1;        // open file descriptors
    long threads = -1;
    long xClients = -1;   // X connections of the process
    long xResources = -1; // resources (windows, pixmaps, GCs, pictures, ...) those connections hold
    long pixmapKb = -1;   // the server's memory for those connections' pixmaps
    long heapInUseKb = -1;   // bytes the allocator handed out and not yet got back
    long heapSystemKb = -1;  // bytes the allocator took from the system (in-use + free + overhead)
};

// /proc and the X-Resource extension; the heap only when `heapOutput` names the file the
// program's standard error goes to (see readHeap).
ProcessSample sampleProcess(Display* display, pid_t pid, const std::string& heapOutput);

}  // namespace soak
