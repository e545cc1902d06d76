#include "pg_test_server.h"

#include <libpq-fe.h>

#include <fstream>
#include <memory>

#include "throwaway_server.h"

namespace ovrin::testing {

namespace {
// Started for this process only when no fixture's server is there; stopped at exit.
std::unique_ptr<ThrowawayServer>& OwnServer() {
    static std::unique_ptr<ThrowawayServer> server;
    return server;
}

Result<std::string> FindServer() {
    std::ifstream state(OVRIN_TEST_PG_STATE);
    std::string folder, address;
    if (std::getline(state, folder)) {
        if (folder.rfind("unavailable:", 0) == 0) return Error{"no PostgreSQL server: " + folder};
        // A state file left by a run that was stopped may name a server that is gone.
        if (std::getline(state, address) && !address.empty() &&
            PQping((address + " dbname=postgres").c_str()) == PQPING_OK) {
            return address;
        }
    }
    Result<std::unique_ptr<ThrowawayServer>> started = ThrowawayServer::Start();
    if (!started) return Error{"no PostgreSQL server: " + started.error()};
    OwnServer() = std::move(started.value());
    return OwnServer()->address();
}
}  // namespace

const Result<std::string>& TestServerAddress() {
    static const Result<std::string> address = FindServer();
    return address;
}

Result<std::string> FreshTestDatabase() {
    const Result<std::string>& address = TestServerAddress();
    if (!address) return Error{address.error()};
    return CreateDatabase(address.value(), "ovrin_test");
}

}  // namespace ovrin::testing
