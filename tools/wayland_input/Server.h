// The resident part of the input tool: one thread that waits in poll() on the compositor's
// connection, the listening socket, a signal descriptor and every client, answering each client's
// commands in order. A wait-toplevels command holds its client's later commands until it is
// answered; other clients go on meanwhile.
#pragma once

#include <string>

namespace taskreel::input {

class Compositor;

// Serves at `socketPath` until SIGTERM, SIGINT or SIGHUP (exit status 0) or until the compositor
// goes away (1); the socket file is removed either way.
int serve(Compositor& compositor, const std::string& socketPath);

}  // namespace taskreel::input
