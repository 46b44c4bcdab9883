#pragma once
// A TCP relay on loopback that holds every chunk for a fixed time on its way,
// in each direction, as the network between a shop's tills and its server
// does. On one machine the server and the tills share the processors, so
// loopback alone can only show how far the processors go; with the round trip
// of a shop's network, sales that take turns on a lock show up as throughput
// that does not grow with the number of tills.
//
// Each connection to the relay gets a connection of its own to the server and
// two threads, one per direction.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sd::bench {

class LanRelay {
public:
    // Relays 127.0.0.1:port() to serverPort on 127.0.0.1, each chunk held
    // `oneWay` microseconds.
    LanRelay(int serverPort, int oneWayMicros) : serverPort_(serverPort), delayNs_(oneWayMicros * 1000L)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("relay: cannot listen on loopback");
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LanRelay()
    {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        acceptor_.join();
        {
            std::lock_guard<std::mutex> g(lock_);
            for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : pumps_) t.join();
        for (int fd : fds_) ::close(fd);
        ::close(listen_);
    }
    LanRelay(const LanRelay&) = delete;
    LanRelay& operator=(const LanRelay&) = delete;

    int port() const { return port_; }

private:
    void acceptLoop()
    {
        while (!stop_) {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(serverPort_));
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                if (server >= 0) ::close(server);
                continue;
            }
            for (int fd : {client, server}) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            }
            std::lock_guard<std::mutex> g(lock_);
            fds_.push_back(client);
            fds_.push_back(server);
            pumps_.emplace_back([this, client, server] { pump(client, server); });
            pumps_.emplace_back([this, client, server] { pump(server, client); });
        }
    }

    // Copies `from` to `to`, each chunk sent `delayNs_` after it was read.
    void pump(int from, int to) const
    {
        ::prctl(PR_SET_TIMERSLACK, 1UL);  // wake on time, not up to 50 µs late
        std::vector<char> buf(1 << 16);
        for (;;) {
            const ssize_t n = ::recv(from, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            timespec due;
            ::clock_gettime(CLOCK_MONOTONIC, &due);
            due.tv_nsec += delayNs_;
            due.tv_sec += due.tv_nsec / 1000000000L;
            due.tv_nsec %= 1000000000L;
            while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
            }
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t k = ::send(to, buf.data() + sent, size_t(n - sent), MSG_NOSIGNAL);
                if (k <= 0) return;
                sent += k;
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    int serverPort_;
    long delayNs_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> fds_;
    std::vector<std::thread> pumps_;
};

}  // namespace sd::bench
