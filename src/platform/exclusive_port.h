// Listening sockets that no other program can share.
#pragma once

namespace httplib {
class Server;
}

namespace platform::network {

// Makes `server`'s listening socket its port's only one: the library's default would let
// another program of the same user bind the port too and take some of its connections.
void use_exclusive_port(httplib::Server& server);

}  // namespace platform::network
