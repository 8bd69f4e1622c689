// A cpp-httplib server that takes bursts of connections: Debian's compiled
// cpp-httplib listens with a backlog of 5, which turns a burst of 60
// simultaneous connects into seconds of SYN retries, and its default pool of
// a few threads serialises slow answers. Used by the test servers only.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

#include <string>

namespace vantrel::tools {

class BurstServer : public httplib::Server {
 public:
  explicit BurstServer(size_t threads) {
    new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Answers go out as separate writes of head and body; Nagle's algorithm
    // would hold the second one back for the client's delayed ACK.
    set_tcp_nodelay(true);
  }

  // Binds host:port (0 picks a free port) and deepens the listen backlog;
  // returns the port, or -1 when binding failed. Serve with listen_after_bind().
  int Bind(const std::string& host, int port, int backlog) {
    int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // Connections queue from here on, before the accept loop runs.
    // Calling listen() again on a listening socket only changes its backlog.
    if (bound >= 0 && ::listen(svr_sock_, backlog) != 0) return -1;
    return bound;
  }
};

}  // namespace vantrel::tools
