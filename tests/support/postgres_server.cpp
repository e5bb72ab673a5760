// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/postgres_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/spawn_program.h"

namespace quarnel::test {

namespace {

// The server's programs (initdb, pg_ctl) are run from this folder, and Template names its shared
// data folder after this folder's parent.
const std::filesystem::path kBin = QUARNEL_PG_BINDIR;

// The server's user when the tests run as root, whom initdb and the server accept.
const passwd* ServerUser() {
    // A user is looked up only when running as root. Otherwise the result is nullptr, and callers
    // then run programs as the current user and leave ownership alone. As root with no postgres
    // account, getpwnam also gives nullptr, which Available reports.
    return ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
}

// Lets the server, running as its own user, read and write this path. It does nothing when not
// root. The chown result is ignored, so a failure shows up only later, as the server's or cp's own
// error.
void GiveToServerUser(const std::filesystem::path& path) {
    if (const passwd* user = ServerUser()) {
        (void)::chown(path.c_str(), user->pw_uid, user->pw_gid);
    }
}

std::string Slurp(const std::filesystem::path& file) {
    // The whole file is read as bytes, so the server's log and the captured output come back
    // unchanged.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program to its end; its status, its output in `output`.
int Run(const std::vector<std::string>& args, const std::filesystem::path& scratch,
        std::string& output) {
    // Both streams go to fixed names in `scratch`, overwritten by each run, so `output` holds only
    // this run's text: standard output first, then standard error.
    const std::string out = (scratch / "run.out").string();
    const std::string err = (scratch / "run.err").string();
    const pid_t pid = SpawnProgram(args, out, err);
    // SpawnProgram gives 0 when the program could not be started. That case returns -1, like a
    // program killed by a signal.
    if (pid == 0) {
        output = "cannot start " + args.front();
        return -1;
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it, so the status read is the child's real end
    // and the output files are complete.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    output = Slurp(out) + Slurp(err);
    // Only a normal exit gives its code. A program ended by a signal counts as -1, which every
    // caller treats as failure, like any non-zero code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A port on the loopback address that nothing listens on now.
int FreePort() {
    // Binding to port 0 lets the kernel pick an unused port, which getsockname then reports.
    // Closing the socket frees that port for the server. The result stays 0 when bind or
    // getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The data folder made once by initdb, which every server copies: kept in the system's
// temporary folder (which the server's user can reach, as it may not reach the build
// tree), made under a lock so parallel test programs make it once.
std::filesystem::path Template(std::string& error) {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    // The parent folder's name keeps templates apart for different installations. For example,
    // kBin "/opt/pg/bin" gives "quarnel-postgres-template-pg".
    const std::string name = "quarnel-postgres-template-" + kBin.parent_path().filename().string();
    const std::filesystem::path folder = temp / name;
    // The lock file stays beside the template. flock with LOCK_EX blocks while another test
    // program holds it, and the lock is released when this descriptor is closed.
    const int lock = ::open((temp / (name + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        error = "cannot lock the template's lock file";
        return {};
    }
    // PG_VERSION is taken as the sign of a finished template. The folder gets its final name only
    // through the rename below, after initdb succeeded.
    if (!std::filesystem::exists(folder / "data" / "PG_VERSION")) {
        // initdb writes into a ".making" folder, first cleared of anything a killed run left
        // behind. A failed or interrupted initdb therefore never leaves a half-made folder under
        // the final name.
        const std::filesystem::path making = temp / (name + ".making");
        std::filesystem::remove_all(making);
        std::filesystem::create_directories(making);
        GiveToServerUser(making);
        // Trust authentication, a superuser named postgres, UTF8 and the C locale. --no-sync skips
        // flushing to disk, which only makes setup quicker.
        std::vector<std::string> args{(kBin / "initdb").string(),
                                      "--no-sync",
                                      "-D",
                                      (making / "data").string(),
                                      "-A",
                                      "trust",
                                      "-U",
                                      "postgres",
                                      "-E",
                                      "UTF8",
                                      "--locale=C"};
        // As root this becomes "/usr/sbin/runuser -u postgres -- initdb ...", so initdb runs as
        // the server's user.
        if (const passwd* user = ServerUser()) {
            args.insert(args.begin(), {"/usr/sbin/runuser", "-u", user->pw_name, "--"});
        }
        std::string output;
        // run.out and run.err go to the shared temporary folder, but only while the lock is held.
        if (Run(args, temp, output) != 0) {
            error = "initdb failed: " + output;
            ::close(lock);
            return {};
        }
        // A leftover folder under the final name without PG_VERSION is removed first, because
        // renaming onto a non-empty folder fails.
        std::filesystem::remove_all(folder);
        std::filesystem::rename(making, folder);
    }
    ::close(lock);
    return folder;
}

}  // namespace

// Only files and the user are checked; nothing is started, so Start may still fail.
bool PostgresServer::Available(std::string& why) {
    if (!std::filesystem::exists(kBin / "pg_ctl") || !std::filesystem::exists(kBin / "initdb")) {
        why = "PostgreSQL's server programs are not installed in " + kBin.string() +
              " (scripts/install-deps.sh tests)";
        return false;
    }
    if (::geteuid() == 0 && ServerUser() == nullptr) {
        why = "running as root, and there is no postgres user to run the server as";
        return false;
    }
    return true;
}

// The body runs before the TempFolder member is destroyed, so the server is stopped before its
// folder is removed. Errors cannot be reported from here and are dropped.
PostgresServer::~PostgresServer() {
    std::string ignored;
    Stop(ignored);
}

// `args` is taken by value and returned with the prefix added. For a non-root user it comes back
// unchanged.
std::vector<std::string> PostgresServer::AsServerUser(std::vector<std::string> args) const {
    if (const passwd* user = ServerUser()) {
        args.insert(args.begin(), {"/usr/sbin/runuser", "-u", user->pw_name, "--"});
    }
    return args;
}

std::filesystem::path PostgresServer::ServerFile(const std::string& name,
                                                 const std::string& bytes) const {
    // Any file of that name is overwritten. Permissions are narrowed to the owner before the file
    // is handed to the server's user, so only that user (and root) can read it.
    const std::filesystem::path file = Folder() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    GiveToServerUser(file);
    return file;
}

bool PostgresServer::MakeData(std::string& error) {
    // Template returns an empty path on failure, with `error` already set.
    const std::filesystem::path source = Template(error);
    if (source.empty()) {
        return false;
    }
    // The folder goes to the server's user first, so that cp, running as that user, can create
    // data inside it.
    GiveToServerUser(Folder());
    std::string output;
    // cp -a keeps the template's modes and ownership, so the copy belongs to the server's user as
    // the template does.
    if (Run(AsServerUser(
                {"/bin/cp", "-a", (source / "data").string(), (Folder() / "data").string()}),
            Folder(), output) != 0) {
        error = "cannot copy the template: " + output;
        return false;
    }
    // Marks the data folder as made. A Start after Stop then reuses it, keeping its databases and
    // configuration, instead of copying the template again.
    m_made = true;
    return true;
}

bool PostgresServer::Start(std::string& error, const Settings& settings) {
    // Configuration is written only when the data folder is first made. On any later Start,
    // `settings` is ignored.
    if (!m_made) {
        if (!MakeData(error)) {
            return false;
        }
        const std::filesystem::path data = Folder() / "data";
        // The lines are appended, and in postgresql.conf a later line overrides an earlier one. So
        // these lines and settings.config win over the template's values.
        std::ofstream config(data / "postgresql.conf", std::ios::app);
        // Quick to stop and start, and no fsync: the tests' data need not survive a crash
        // of the computer.
        config << "\nfsync = off\nshared_buffers = 16MB\nmax_connections = 40\n";
        for (const std::string& line : settings.config) {
            config << line << "\n";
        }
        config.close();
        // An empty hba keeps the template's pg_hba.conf, which initdb wrote with trust.
        if (!settings.hba.empty()) {
            std::ofstream(data / "pg_hba.conf", std::ios::trunc) << settings.hba;
        }
    }
    // Another program may take the port between our look and the server's start: then
    // another port. A server started again keeps its port, which the test's connection
    // strings name.
    std::string output;
    // A first start makes up to five tries, each on a new FreePort. A restart makes one try on the
    // port it had, since existing connection strings name it.
    const bool again = m_port != 0;
    for (int attempt = 0; attempt < (again ? 1 : 5); ++attempt) {
        m_port = again ? m_port : FreePort();
        // -k puts the Unix socket in the server's folder, where Sql connects. listen_addresses
        // limits TCP to the loopback address and m_port, which Uri names.
        const std::string options = "-p " + std::to_string(m_port) + " -k " + Folder().string() +
                                    " -c listen_addresses=127.0.0.1";
        // -w with -t 60 makes pg_ctl return only once the server accepts connections, or after 60
        // seconds. So 0 means ready. -l sends the server's log to server.log.
        if (Run(AsServerUser({(kBin / "pg_ctl").string(), "-D", (Folder() / "data").string(), "-l",
                              (Folder() / "server.log").string(), "-w", "-t", "60", "-o", options,
                              "start"}),
                Folder(), output) == 0) {
            m_running = true;
            return true;
        }
    }
    // `output` holds only the last try's text.
    error = "the server did not start: " + output + "\n" + Slurp(Folder() / "server.log");
    return false;
}

bool PostgresServer::Stop(std::string& error) {
    // Stopping a server that is not running succeeds, so the destructor and repeated calls to Stop
    // do nothing more.
    if (!m_running) {
        return true;
    }
    std::string output;
    // -m fast ends open connections instead of waiting for clients. -w with -t 60 waits up to 60
    // seconds for the server to end.
    if (Run(AsServerUser({(kBin / "pg_ctl").string(), "-D", (Folder() / "data").string(), "-m",
                          "fast", "-w", "-t", "60", "stop"}),
            Folder(), output) != 0) {
        error = "the server did not stop: " + output;
        return false;
    }
    m_running = false;
    return true;
}

std::string PostgresServer::Uri(const std::string& db, const std::string& query) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(m_port) + "/" + db +
           (query.empty() ? "" : "?" + query);
}

bool PostgresServer::Sql(const std::string& sql, std::string& error,
                         std::vector<std::vector<std::string>>* rows, const std::string& db) const {
    const std::string port = std::to_string(m_port);
    // When the host value is a folder path, libpq connects through the Unix socket in that folder
    // rather than over TCP.
    const std::string host = Folder().string();
    const char* keywords[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), db.c_str(), "postgres", nullptr};
    // libpq returns a connection object even when connecting fails. That is why the status is
    // checked and PQfinish runs on both paths.
    PGconn* connection = PQconnectdbParams(keywords, values, 0);
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (!ok) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        // COMMAND_OK covers statements without rows and TUPLES_OK covers queries. Any other status
        // counts as failure.
        ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            error = PQresultErrorMessage(result);
        } else if (rows != nullptr) {
            // `rows` is cleared only on success. On failure it keeps its earlier contents.
            rows->clear();
            for (int r = 0; r < PQntuples(result); ++r) {
                std::vector<std::string> row;
                for (int c = 0; c < PQnfields(result); ++c) {
                    // PQgetvalue gives an empty string for SQL NULL, so NULL and '' look the same
                    // in `rows`.
                    row.emplace_back(PQgetvalue(result, r, c));
                }
                rows->push_back(std::move(row));
            }
        }
        PQclear(result);
    }
    PQfinish(connection);
    return ok;
}

bool PostgresServer::CreateDatabase(const std::string& name, std::string& error) const {
    // The name is pasted into the statement as written. It must therefore be a valid SQL
    // identifier, and unquoted names fold to lower case.
    return Sql("CREATE DATABASE " + name, error);
}

}  // namespace quarnel::test
