/*
 * Forwards each TCP connection accepted on a loopback port to a Unix socket, delaying the data in
 * both directions. An acceptor thread opens the server side for each connection and builds a Link
 * of two Pipes, one per direction. Each Pipe has a reader thread that stamps chunks with the
 * current delay and a writer thread that sends them once due, unless frozen. Pipe callbacks record
 * which side spoke last, so a round trip is counted when server data follows client data. The
 * delay, freeze and stop atomics are shared by every thread. Destruction stops accepting first,
 * then tears down each Link.
 */
#include "tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>

namespace ovrin::bench {

namespace {
using Clock = std::chrono::steady_clock;

// One direction of a link: a reader that stamps each chunk with the time it may leave, and a
// writer that sends the chunks in order once their time has come.
class Pipe {
  public:
    Pipe(int from, int to) : from_(from), to_(to) {}

    template <class OnChunk>
    void Start(const std::atomic<std::int64_t>& delay_us, const std::atomic<bool>& frozen,
               OnChunk on_chunk) {
        // The delay is read as each chunk arrives, so a change affects only later chunks. on_chunk
        // runs on the reader thread before queuing. A recv of zero or an error queues an end
        // marker and ends the reader.
        reader_ = std::thread([this, &delay_us, on_chunk] {
            std::string buffer(64 * 1024, '\0');
            for (;;) {
                ssize_t got = ::recv(from_, buffer.data(), buffer.size(), 0);
                auto due = Clock::now() + std::chrono::microseconds(delay_us.load());
                if (got > 0) on_chunk(static_cast<std::size_t>(got));
                std::lock_guard lock(mutex_);
                queue_.push_back(
                    {due, got > 0 ? buffer.substr(0, static_cast<std::size_t>(got)) : std::string(),
                     got <= 0});
                ready_.notify_one();
                if (got <= 0) return;
            }
        });
        // Chunks leave in arrival order, so a later chunk with a shorter delay waits behind an
        // earlier one. While frozen, the writer holds its chunk and polls every 5 ms.
        writer_ = std::thread([this, &frozen] {
            for (;;) {
                Chunk chunk;
                {
                    std::unique_lock lock(mutex_);
                    ready_.wait(lock, [&] { return !queue_.empty(); });
                    chunk = std::move(queue_.front());
                    queue_.pop_front();
                }
                std::this_thread::sleep_until(chunk.due);
                while (frozen.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // End of input from the source is passed on as a half-close, and the other
                // direction stays open.
                if (chunk.end) {
                    ::shutdown(to_, SHUT_WR);
                    return;
                }
                std::size_t sent = 0;
                while (sent < chunk.bytes.size()) {
                    ssize_t put = ::send(to_, chunk.bytes.data() + sent, chunk.bytes.size() - sent,
                                         MSG_NOSIGNAL);
                    // When the peer takes no more data, reading from the source is shut so the
                    // reader's recv returns and that thread ends too. MSG_NOSIGNAL keeps a closed
                    // peer from raising SIGPIPE.
                    if (put <= 0) {
                        ::shutdown(from_, SHUT_RD);
                        return;
                    }
                    sent += static_cast<std::size_t>(put);
                }
            }
        });
    }

    void Join() {
        if (reader_.joinable()) reader_.join();
        if (writer_.joinable()) writer_.join();
    }

  private:
    // A chunk with end set marks the source closed or failed and carries no bytes.
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
        bool end = false;
    };
    int from_;
    int to_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> queue_;
    std::thread reader_;
    std::thread writer_;
};
}  // namespace

struct TcpRelay::Link {
    Link(int client_fd, int server_fd)
        : client(client_fd),
          server(server_fd),
          up(client_fd, server_fd),
          down(server_fd, client_fd) {}
    // Shutting both sockets makes blocked recv calls return, so the readers queue end markers and
    // the writers finish. The sockets are closed only after both pipes are joined, so no thread
    // uses a closed descriptor.
    ~Link() {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        up.Join();
        down.Join();
        ::close(client);
        ::close(server);
    }
    int client;
    int server;
    Pipe up;
    Pipe down;
    // The side that spoke last: 0 nobody yet, 1 the client, 2 the server.
    std::atomic<int> last_speaker{0};
};

// Binding to port 0 lets the system pick a free port, which getsockname reads back for port().
Result<std::unique_ptr<TcpRelay>> TcpRelay::Start(std::filesystem::path server_socket) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return Error{"the relay has no socket"};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return Error{std::string("the relay cannot listen: ") + std::strerror(errno)};
    }
    std::unique_ptr<TcpRelay> relay(
        new TcpRelay(listener, ntohs(address.sin_port), std::move(server_socket)));
    // The acceptor holds a raw pointer, which is valid because the destructor joins the acceptor
    // before the relay is freed.
    relay->acceptor_ = std::thread([raw = relay.get()] { raw->AcceptLoop(); });
    return relay;
}

TcpRelay::TcpRelay(int listener, int port, std::filesystem::path server_socket)
    : listener_(listener), port_(port), server_socket_(std::move(server_socket)) {}

TcpRelay::~TcpRelay() {
    // Clearing frozen_ lets writers held by a freeze reach their end markers during teardown.
    // Shutting the listener makes the blocked accept fail, so the loop sees stopping_ and returns.
    stopping_ = true;
    frozen_ = false;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(links_mutex_);
    // Each Link's destructor shuts its sockets and joins its pipes' threads.
    links_.clear();
}

void TcpRelay::AcceptLoop() {
    while (!stopping_) {
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) {
            // A failed accept while not stopping is retried.
            if (stopping_) return;
            continue;
        }
        int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un target{};
        target.sun_family = AF_UNIX;
        // A path longer than sun_path is cut short, and the zeroed struct keeps the last byte a
        // terminator.
        std::strncpy(target.sun_path, server_socket_.c_str(), sizeof target.sun_path - 1);
        // If the server cannot be reached, the client is dropped and the loop waits for the next
        // connection.
        if (server < 0 ||
            ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            if (server >= 0) ::close(server);
            ::close(client);
            continue;
        }
        auto link = std::make_unique<Link>(client, server);
        Link* raw = link.get();
        // Client data sets last_speaker to 1. Server data swaps in 2 and counts a round trip only
        // if the client spoke last, so client, server, server, client, server counts two.
        raw->up.Start(delay_us_, frozen_, [raw](std::size_t) { raw->last_speaker = 1; });
        raw->down.Start(delay_us_, frozen_, [this, raw](std::size_t bytes) {
            bytes_to_client_ += bytes;
            if (raw->last_speaker.exchange(2) == 1) ++round_trips_;
        });
        // Links are only added here and live until the relay is destroyed.
        std::lock_guard lock(links_mutex_);
        links_.push_back(std::move(link));
    }
}

}  // namespace ovrin::bench
