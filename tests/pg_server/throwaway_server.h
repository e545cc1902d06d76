#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/result.h"

namespace ovrin::testing {

inline constexpr const char* kPasswordUser = "ovrin_password";
inline constexpr const char* kPassword = "Pw-for-the-tests-0nly";

// A PostgreSQL server of its own for tests and benchmarks: a fresh cluster (initdb) in a
// temporary folder, listening only on a Unix socket in that folder, on a random port; stopped and
// removed when the object goes. When run as root, the server runs as Debian's "postgres" user,
// which owns the folder. Anyone may sign in as "ovrin" without a password (the socket is reachable
// by root and that user only); the superuser kPasswordUser signs in with kPassword only.
// What a server listens on beyond its Unix socket.
struct ServerOptions {
    // Also TCP on 127.0.0.1 (same port), TLS only, with this certificate and key (PEM files,
    // copied into the server's folder); anyone may sign in as "ovrin" over it without a password.
    std::filesystem::path tls_certificate;
    std::filesystem::path tls_key;
};

class ThrowawayServer {
  public:
    // initdb and pg_ctl start; the reason when the server could not be started.
    static Result<std::unique_ptr<ThrowawayServer>> Start(const ServerOptions& options = {});
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    // libpq's connection text of the server, without a database: "host=... port=... user=...".
    const std::string& address() const { return address_; }
    const std::filesystem::path& folder() const { return folder_; }
    int port() const { return port_; }
    // pg_ctl stop -m immediate, as a crash would end it, then start again on the same port.
    Status Restart();
    // The two halves of Restart, for a server that stays away a while.
    Status StopImmediately();
    Status StartAgain();
    // Keeps the server running after the object goes (a fixture's setup hands it on).
    void Detach() { detached_ = true; }

  private:
    ThrowawayServer(std::filesystem::path folder, std::string address, int port,
                    std::string options)
        : folder_(std::move(folder)),
          address_(std::move(address)),
          port_(port),
          options_(std::move(options)) {}

    std::filesystem::path folder_;
    std::string address_;
    int port_;
    std::string options_;  // what pg_ctl passes to the server
    bool detached_ = false;
};

// Whether this machine has PostgreSQL's programs (initdb), or OVRIN_PG_BINDIR names where they
// are: a server is to be started.
bool PostgresInstalled();

// Stops the server whose folder this is (pg_ctl stop) and removes the folder.
void StopThrowawayServer(const std::filesystem::path& folder);

// Makes a new empty database on the server at address, named after the prefix, this process and
// a counter; its connection text (address plus dbname).
Result<std::string> CreateDatabase(const std::string& address, const std::string& prefix);

}  // namespace ovrin::testing
