// What the whole-file calls share with ReplaceFileW and GetTempFileNameW: uniquely named files
// beside a path, and putting a finished file in the place of an existing one.
#pragma once

#include <string>

namespace device::kernel {

// The folder part of a host path ("." for a bare name, "/" for the root's files).
std::string folderOf(const std::string& path);
// "<folderAndPrefix><hex>.tmp" for the given number.
std::string numberedFileName(const std::string& folderAndPrefix, unsigned number);
// Creates "<folderAndPrefix><hex>.tmp" exclusively; returns the number (0 on failure, errno set)
// and leaves the open descriptor in *descriptor when it is asked for.
unsigned createUniqueFile(const std::string& folderAndPrefix, int* descriptor);
// Renames the finished file `from` over the existing file `replaced` (a link is followed to its
// target, which gets the text), giving it the replaced file's permissions and, where allowed,
// owner. A file whose owner may not write it is left alone (EACCES). False with errno set.
bool replaceExistingFile(const std::string& from, const std::string& replaced);

}  // namespace device::kernel
