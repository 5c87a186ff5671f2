// The report logs ("Taskreel.Report.*") that a back end writes beside the test program: the render
// tests read what a failed creation reported and leave no report behind for the next test.
#pragma once

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace taskreel::test {

// The text of every report log beside the program, one after another; the logs are removed.
inline std::string takeReportText() {
    namespace fs = std::filesystem;
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    fs::path folder = fs::path(std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0)).parent_path();
    std::string text;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("Taskreel.Report.", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        text += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(entry.path());
    }
    return text;
}

}  // namespace taskreel::test
