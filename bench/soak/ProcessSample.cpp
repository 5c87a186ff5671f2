// Reads a program's resources from outside. The heap is read by asking the program itself: gdb
// attaches for a moment and calls glibc's malloc_stats(), which prints the allocator's own totals
// on the program's standard error. Growth of memory in use means a leak; growth of the system
// bytes or of the resident set alone, with memory in use flat, means fragmentation or caches.
#include "ProcessSample.h"

#include <X11/extensions/XRes.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace soak {
namespace {

long statusField(const std::string& text, const char* name) {
    size_t at = text.find(std::string("\n") + name + ":");
    if (at == std::string::npos) return -1;
    return std::atol(text.c_str() + at + std::strlen(name) + 2);
}

void readStatus(pid_t pid, ProcessSample& sample) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string text = "\n" + std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    sample.rssKb = statusField(text, "VmRSS");
    sample.anonKb = statusField(text, "RssAnon");
    sample.fileKb = statusField(text, "RssFile");
    sample.threads = statusField(text, "Threads");
}

// /proc/PID/smaps: each mapping's header line, then its fields; the resident size is "Rss:".
void readMappings(pid_t pid, ProcessSample& sample) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps");
    if (!file) return;
    sample.brkKb = sample.mmapAnonKb = sample.mappings = 0;
    std::string line, name;
    while (std::getline(file, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            long kb = std::atol(line.c_str() + 4);
            if (name == "[heap]") sample.brkKb += kb;
            else if (name.empty() || name.rfind("[anon", 0) == 0) sample.mmapAnonKb += kb;
            continue;
        }
        size_t dash = line.find('-');
        if (dash == 0 || dash == std::string::npos || line.find(':') < dash) continue;  // a field, not a header
        ++sample.mappings;
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode;
        fields >> range >> permissions >> offset >> device >> inode;
        name.clear();
        std::getline(fields >> std::ws, name);
    }
}

long countFds(pid_t pid) {
    DIR* folder = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!folder) return -1;
    long count = 0;
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count;
}

// Every connection of the process (the device layer opens one per thread that uses X).
void readXResources(Display* display, pid_t pid, ProcessSample& sample) {
    XResClientIdSpec everyone = {0, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &everyone, &count, &values) != Success) return;
    sample.xClients = sample.xResources = sample.pixmapKb = 0;
    for (long i = 0; i < count; ++i) {
        if (XResGetClientPid(&values[i]) != pid) continue;
        const auto& [id, length, value] = values[i];  // the client's id, then what was asked of it
        XID client = id.client;
        ++sample.xClients;
        int types = 0;
        XResType* kinds = nullptr;
        // Unlike XResQueryClientIds, these two return Xlib's true on success.
        if (XResQueryClientResources(display, client, &types, &kinds)) {
            for (int k = 0; k < types; ++k) sample.xResources += kinds[k].count;
            XFree(kinds);
        }
        unsigned long bytes = 0;
        if (XResQueryClientPixmapBytes(display, client, &bytes)) sample.pixmapKb += static_cast<long>(bytes / 1024);
    }
    XResClientIdsDestroy(count, values);
}

// malloc_stats() ends with "Total (incl. mmap):", "system bytes = N", "in use bytes = N".
void readHeap(pid_t pid, const std::string& output, ProcessSample& sample) {
    std::ifstream before(output, std::ios::ate);
    std::streamoff start = before.good() ? static_cast<std::streamoff>(before.tellg()) : 0;
    std::string command = "timeout 60 gdb -p " + std::to_string(pid) +
                          " -batch -nx -ex 'call (void)malloc_stats()' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    std::ifstream file(output);
    file.seekg(start);
    std::string line;
    bool total = false;
    while (std::getline(file, line)) {
        if (line.rfind("Total", 0) == 0) total = true;
        if (!total) continue;
        if (line.find("system bytes") != std::string::npos) sample.heapSystemKb = std::atol(line.c_str() + line.find('=') + 1) / 1024;
        if (line.find("in use bytes") != std::string::npos) sample.heapInUseKb = std::atol(line.c_str() + line.find('=') + 1) / 1024;
    }
}

}  // namespace

ProcessSample sampleProcess(Display* display, pid_t pid, const std::string& heapOutput) {
    ProcessSample sample;
    readStatus(pid, sample);
    readMappings(pid, sample);
    sample.fds = countFds(pid);
    readXResources(display, pid, sample);
    if (!heapOutput.empty()) readHeap(pid, heapOutput, sample);
    return sample;
}

}  // namespace soak
