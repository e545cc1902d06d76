// ovrin-test-pg-server start|stop STATE: the throwaway PostgreSQL server the tests of one CTest
// run share. start writes the server's address to STATE, or "unavailable: " and the reason. On a
// machine without PostgreSQL it succeeds, and the tests that need the server skip with that
// reason; where PostgreSQL is installed, a server that does not start fails the run. stop stops
// it.

#include <cstdio>
#include <fstream>
#include <string>

#include "throwaway_server.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovrin-test-pg-server start|stop STATE\n");
        return 2;
    }
    std::string command = argv[1];
    std::string state = argv[2];
    if (command == "start") {
        auto server = ovrin::testing::ThrowawayServer::Start();
        std::ofstream out(state, std::ios::trunc);
        if (!server) {
            out << "unavailable: " << server.error() << "\n";
            std::printf("no test server: %s\n", server.error().c_str());
            return ovrin::testing::PostgresInstalled() ? 1 : 0;
        }
        server.value()->Detach();
        out << server.value()->folder().string() << "\n" << server.value()->address() << "\n";
        std::printf("test server at %s\n", server.value()->address().c_str());
        return out ? 0 : 1;
    }
    if (command == "stop") {
        std::ifstream in(state);
        std::string folder;
        std::getline(in, folder);
        if (!folder.empty() && folder.rfind("unavailable:", 0) != 0)
            ovrin::testing::StopThrowawayServer(folder);
        std::remove(state.c_str());
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
