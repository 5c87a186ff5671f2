// Counting in the texts tests read back: a log, a program's standard error.
#pragma once

#include <cstddef>
#include <string>

namespace taskreel::test {

// How often `part` occurs in `text` (occurrences may overlap); 0 for an empty part.
inline size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace taskreel::test
