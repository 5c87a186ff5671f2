// Unix stream sockets by path, for the input tool's server and its clients.
#pragma once

#include <string>

namespace taskreel::input {

// A listening socket at `path`; a file left there by a server that is gone is replaced, a server
// that still answers is not. -1 with `why` filled on failure.
int listenAt(const std::string& path, std::string& why);

// A connection to the server at `path`, or -1.
int connectTo(const std::string& path);

// Writes all of `text`; false when the other side is gone.
bool writeAll(int fd, const std::string& text);

// Reads from `fd` into `buffer` until it holds a whole line, which it takes out (without its line
// break) into `line`. False at the end of the stream, on an error, or when `timeoutMs` passes.
bool readLine(int fd, std::string& buffer, std::string& line, int timeoutMs);

}  // namespace taskreel::input
