/*
 * Starts, restarts and stops a private PostgreSQL cluster for tests, and makes databases on it.
 * Start finds the programs with BinFolder, picks the user to run them as with ServerOwner, makes a
 * temporary folder, runs initdb, rewrites pg_hba.conf, can add TLS files, then tries pg_ctl start
 * on up to three random ports before adding the password role through libpq. Every program goes
 * through Run, which appends its output to the folder's server.log, whose tail ends up in error
 * messages. The folder is the shared state: the later stop and start calls find the cluster by it,
 * and the kept options string restarts it on the same port and socket.
 */
#include "throwaway_server.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

namespace ovrin::testing {

namespace {
// The newest PostgreSQL installed the Debian way, or where OVRIN_PG_BINDIR says.
std::filesystem::path BinFolder() {
    // An OVRIN_PG_BINDIR set to an empty string yields an empty path, which PostgresInstalled
    // reads as "not installed".
    if (const char* named = std::getenv("OVRIN_PG_BINDIR")) return named;
    std::filesystem::path best;
    int best_version = 0;
    std::error_code error;
    // A missing /usr/lib/postgresql sets error instead of throwing, so the loop never runs and the
    // empty path comes back.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        // atoi reads the leading number of the folder name, so "16" gives 16; a name with no
        // leading digits gives 0, which can never beat the starting best_version of 0.
        int version = std::atoi(entry.path().filename().c_str());
        if (version > best_version && std::filesystem::exists(entry.path() / "bin/initdb")) {
            best_version = version;
            best = entry.path() / "bin";
        }
    }
    // Empty when no numbered folder holds bin/initdb.
    return best;
}

// Runs the program with its arguments (no shell), as run_as when that is set; output to log.
int Run(const std::vector<std::string>& command, const std::string& run_as,
        const std::filesystem::path& log) {
    std::vector<std::string> words;
    // runuser switches to the owner, since the server will not run as root; without run_as the
    // command runs as the current user.
    if (!run_as.empty()) words = {"/usr/sbin/runuser", "-u", run_as, "--"};
    words.insert(words.end(), command.begin(), command.end());
    // Returns -1 when fork fails, when the wait fails or when the child is ended by a signal;
    // otherwise the program's exit code.
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The pointers point into the child's copy of words, which stays alive until execv
        // replaces the process.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // Opened for appending, so every step of one server adds to the same log; if it cannot be
        // opened, the output stays on the caller's stdout and stderr.
        FILE* out = std::fopen(log.c_str(), "a");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        // The server's messages in plain English and its files in a known locale.
        setenv("LC_ALL", "C", 1);
        // execv does not search PATH, so the first word must be a full path, as the bin folder and
        // /usr/sbin/runuser are.
        execv(argv[0], argv.data());
        // Exit code 127 tells the parent that the program could not be run at all.
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps only the last 600 characters of the log: a 1000-character log comes back as "..." and its
// final 600 characters, 603 in all.
std::string Tail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    if (all.size() > 600) all = "..." + all.substr(all.size() - 600);
    return all;
}

// The role that signs in with a password. A role's password cannot be a bound parameter: it goes
// in as a quoted literal of its SCRAM verifier, so the clear text never reaches the server.
Status AddPasswordUser(const std::string& address) {
    // Connects as "ovrin", which pg_hba.conf lets in over the socket without a password.
    PGconn* conn = PQconnectdb((address + " dbname=postgres").c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        return Error{"the new server does not answer: " + why};
    }
    char* verifier = PQencryptPasswordConn(conn, kPassword, kPasswordUser, "scram-sha-256");
    // If no verifier could be made, the role gets PASSWORD NULL, and no password then signs it in.
    char* literal = verifier ? PQescapeLiteral(conn, verifier, std::strlen(verifier)) : nullptr;
    std::string sql = std::string("CREATE ROLE ") + kPasswordUser + " LOGIN SUPERUSER PASSWORD " +
                      (literal ? literal : "NULL");
    PQfreemem(verifier);
    PQfreemem(literal);
    PGresult* result = PQexec(conn, sql.c_str());
    bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
    std::string why = made ? "" : PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(conn);
    if (!made) return Error{"the password user could not be made: " + why};
    return {};
}

// Who runs the server: nobody special, or "postgres" when we are root (the server refuses root).
struct Owner {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// An empty name means Run runs the programs as the current user and the chown calls in Start are
// skipped.
Result<Owner> ServerOwner() {
    if (geteuid() != 0) return Owner{};
    struct passwd* user = getpwnam("postgres");
    if (!user) return Error{"running as root, and there is no \"postgres\" user to run the server"};
    return Owner{"postgres", user->pw_uid, user->pw_gid};
}
}  // namespace

bool PostgresInstalled() {
    return !BinFolder().empty();
}

// Each failure before give_up exists removes the folder itself; after that, give_up removes it and
// adds the log's tail to the reason.
Result<std::unique_ptr<ThrowawayServer>> ThrowawayServer::Start(
    const ServerOptions& server_options) {
    std::filesystem::path bin = BinFolder();
    if (bin.empty())
        return Error{"PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)"};
    Result<Owner> owner = ServerOwner();
    if (!owner) return Error{owner.error()};
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrin-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return Error{"no temporary folder for the server"};
    std::filesystem::path folder = pattern;
    if (!owner->name.empty() && chown(folder.c_str(), owner->uid, owner->gid) != 0) {
        std::filesystem::remove_all(folder);
        return Error{"the server's folder could not be handed to postgres"};
    }
    std::filesystem::path log = folder / "server.log";
    // The server writes its log too, so the file is made for its owner first.
    if (FILE* made = std::fopen(log.c_str(), "w")) std::fclose(made);
    if (!owner->name.empty() && chown(log.c_str(), owner->uid, owner->gid) != 0) {
        std::filesystem::remove_all(folder);
        return Error{"the server's log could not be handed to postgres"};
    }
    auto give_up = [&](const std::string& what) -> Error {
        std::string tail = Tail(log);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return Error{what + (tail.empty() ? "" : ":\n" + tail)};
    };
    // The cluster's superuser is "ovrin" with trust authentication; --no-sync and the C locale
    // keep initdb quick and its output predictable.
    int made = Run({(bin / "initdb").string(), "-D", (folder / "data").string(), "-U", "ovrin",
                    "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"},
                   owner->name, log);
    if (made != 0) return give_up("initdb failed");
    {
        // Replaces the file initdb wrote. Lines are matched top-down, so the password role's scram
        // line has to come before "local all all trust", or that role would get in without a
        // password.
        std::ofstream hba(folder / "data/pg_hba.conf", std::ios::trunc);
        hba << "local all " << kPasswordUser << " scram-sha-256\nlocal all all trust\n";
        if (!server_options.tls_certificate.empty())
            hba << "hostssl all ovrin 127.0.0.1/32 trust\n";
        if (!hba) return give_up("pg_hba.conf could not be written");
    }
    const bool tls = !server_options.tls_certificate.empty();
    if (tls) {
        // The server reads its key only when its owner alone may.
        std::error_code error;
        // Copying into the data folder means the caller's files may go away afterwards; server.crt
        // and server.key are the names the server looks for when ssl=on.
        for (const auto& [from, to] : {std::pair{server_options.tls_certificate, "server.crt"},
                                       std::pair{server_options.tls_key, "server.key"}}) {
            std::filesystem::path copy = folder / "data" / to;
            std::filesystem::copy_file(from, copy,
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error || ::chmod(copy.c_str(), 0600) != 0 ||
                (!owner->name.empty() && chown(copy.c_str(), owner->uid, owner->gid) != 0)) {
                return give_up("the certificate could not be given to the server");
            }
        }
    }
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The port falls between 20000 and 59999; a new random port is tried when the start fails,
        // for example when the port is already taken.
        int port = 20000 + static_cast<int>(random() % 40000);
        // The socket goes in the server's own folder, so -p only names the socket file. Without
        // TLS, listen_addresses='' means no TCP at all. fsync and full_page_writes are off for
        // speed, as the data is thrown away.
        std::string options =
            "-k " + folder.string() + " -p " + std::to_string(port) +
            " -c fsync=off -c full_page_writes=off" +
            (tls ? " -c listen_addresses=127.0.0.1 -c ssl=on" : " -c listen_addresses=''");
        // -w waits until the server accepts connections, for at most 60 seconds, so a zero exit
        // means it is ready for AddPasswordUser.
        int started = Run({(bin / "pg_ctl").string(), "-D", (folder / "data").string(), "-l",
                           log.string(), "-w", "-t", "60", "-o", options, "start"},
                          owner->name, log);
        if (started == 0) {
            std::string address =
                "host=" + folder.string() + " port=" + std::to_string(port) + " user=ovrin";
            // The object exists before the role is added, so if AddPasswordUser fails its
            // destructor stops the server and removes the folder.
            std::unique_ptr<ThrowawayServer> server(
                new ThrowawayServer(folder, address, port, options));
            Status user = AddPasswordUser(address);
            if (!user) return Error{user.error()};
            return server;
        }
    }
    return give_up("pg_ctl could not start the server");
}

Status ThrowawayServer::Restart() {
    // When the stop fails, no start is tried and the stop's error is returned.
    if (Status stopped = StopImmediately(); !stopped) return stopped;
    return StartAgain();
}

// BinFolder and ServerOwner are asked again, so the environment and the effective user must be as
// they were at Start.
Status ThrowawayServer::StopImmediately() {
    Result<Owner> owner = ServerOwner();
    if (!owner) return Error{owner.error()};
    std::filesystem::path log = folder_ / "server.log";
    // Immediate mode ends the server without a checkpoint, so the next start goes through crash
    // recovery.
    if (Run({(BinFolder() / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m",
             "immediate", "-w", "stop"},
            owner->name, log) != 0) {
        return Error{"pg_ctl could not stop the server:\n" + Tail(log)};
    }
    return {};
}

Status ThrowawayServer::StartAgain() {
    Result<Owner> owner = ServerOwner();
    if (!owner) return Error{owner.error()};
    std::filesystem::path log = folder_ / "server.log";
    // options_ holds the same port, socket folder and TLS settings as the first start, so
    // address() stays valid.
    if (Run({(BinFolder() / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-l",
             log.string(), "-w", "-t", "60", "-o", options_, "start"},
            owner->name, log) != 0) {
        return Error{"pg_ctl could not start the server again:\n" + Tail(log)};
    }
    return {};
}

ThrowawayServer::~ThrowawayServer() {
    // A detached server is left running; its folder is later passed to StopThrowawayServer, as the
    // stop command of ovrin-test-pg-server does.
    if (!detached_) StopThrowawayServer(folder_);
}

void StopThrowawayServer(const std::filesystem::path& folder) {
    std::filesystem::path bin = BinFolder();
    Result<Owner> owner = ServerOwner();
    // postmaster.pid is present only while a server runs or after one ended without cleaning up,
    // so a cluster that was already stopped is not stopped again.
    if (!bin.empty() && owner && std::filesystem::exists(folder / "data/postmaster.pid")) {
        Run({(bin / "pg_ctl").string(), "-D", (folder / "data").string(), "-m", "immediate", "-w",
             "stop"},
            owner->name, folder / "server.log");
    }
    std::error_code ignored;
    // The folder is removed even when pg_ctl was skipped or failed, and errors are ignored.
    std::filesystem::remove_all(folder, ignored);
}

Result<std::string> CreateDatabase(const std::string& address, const std::string& prefix) {
    // The counter belongs to the process and the pid to the machine, so names do not repeat within
    // a run: prefix "orders", pid 4242, first call gives "orders_4242_1".
    static int counter = 0;
    std::string name = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::string maintenance = address + " dbname=postgres";
    PGconn* conn = PQconnectdb(maintenance.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        return Error{"the test server does not answer: " + why};
    }
    // A name cannot be a bound parameter; it is quoted as a name instead.
    char* quoted = PQescapeIdentifier(conn, name.c_str(), name.size());
    // PQescapeIdentifier double-quotes the name, so it keeps its case and any characters the
    // prefix brings.
    std::string sql = std::string("CREATE DATABASE ") + quoted;
    PQfreemem(quoted);
    PGresult* result = PQexec(conn, sql.c_str());
    bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
    std::string why = made ? "" : PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(conn);
    if (!made) return Error{"the test database could not be made: " + why};
    // The returned text is the server address with this database named, ready for PQconnectdb.
    return address + " dbname=" + name;
}

}  // namespace ovrin::testing
