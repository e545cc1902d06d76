#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::bench {

// A slow link in the same process: listens on 127.0.0.1 and forwards each connection to a
// server's Unix socket, holding every chunk back by a set one-way delay in either direction,
// in order. It counts round trips as the turns of the conversation: each time the server
// answers after the client has spoken.
class TcpRelay {
  public:
    static Result<std::unique_ptr<TcpRelay>> Start(std::filesystem::path server_socket);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return port_; }
    // Applies to chunks read from now on.
    void SetDelay(std::chrono::microseconds one_way) { delay_us_ = one_way.count(); }
    // A frozen link passes nothing on in either direction, on any connection, old or new, while
    // both ends' systems still take what is sent: as a link that died beyond the relay would.
    // What was held back goes on when it thaws.
    void Freeze(bool frozen) { frozen_ = frozen; }
    std::uint64_t RoundTrips() const { return round_trips_; }
    std::uint64_t BytesToClient() const { return bytes_to_client_; }
    void ResetCounts() {
        round_trips_ = 0;
        bytes_to_client_ = 0;
    }

  private:
    struct Link;
    TcpRelay(int listener, int port, std::filesystem::path server_socket);
    void AcceptLoop();

    int listener_;
    int port_;
    std::filesystem::path server_socket_;
    std::atomic<std::int64_t> delay_us_{0};
    std::atomic<std::uint64_t> round_trips_{0};
    std::atomic<std::uint64_t> bytes_to_client_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> frozen_{false};
    std::mutex links_mutex_;
    std::vector<std::unique_ptr<Link>> links_;
    std::thread acceptor_;
};

}  // namespace ovrin::bench
