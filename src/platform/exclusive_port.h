// Listening sockets that no other program can share.
#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace platform::network {

// Makes `server`'s listening socket its port's only one: the library's default would let
// another program of the same user bind the port too and take some of its connections.
void use_exclusive_port(httplib::Server& server);

// Forgets this thread's last socket error, before a bind whose failure is to be explained.
void clear_socket_error();
// The system's text for this thread's last socket error, or `fallback` when there is none.
std::string last_socket_error_text(const std::string& fallback);

}  // namespace platform::network
