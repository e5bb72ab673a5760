// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// POSIX only: a PostgreSQL server of the test's own.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quarnel::test {

// A private PostgreSQL server (Debian's postgresql-15) in a temporary folder: its own data
// folder, a Unix socket in that folder and a free port on the loopback address, trust
// authentication unless the test sets its own rules. Run as the `postgres` user when the
// tests run as root (initdb refuses root). The data folder is copied from one made once
// per build with initdb, which takes seconds. The object stops the server (and so every
// process it started) and removes the folder.
class PostgresServer {
public:
    struct Settings {
        // Lines added to postgresql.conf (TLS, for example).
        std::vector<std::string> config;
        // The whole of pg_hba.conf, when not the template's trust for everyone.
        std::string hba;
    };

    // Whether the server's programs are installed; the reason when not.
    static bool Available(std::string& why);

    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Makes the data folder (the first time) and starts the server, returning once it
    // accepts connections. False, with the reason (and the server's log), when it fails.
    bool Start(std::string& error, const Settings& settings = {});
    // Stops it (fast: open connections are ended), returning once it has stopped.
    bool Stop(std::string& error);

    int Port() const { return m_port; }
    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    // A file in the server's folder that the server's user may read (certificates).
    std::filesystem::path ServerFile(const std::string& name, const std::string& bytes) const;

    // postgresql://postgres@127.0.0.1:PORT/DB, and the same with `query` appended.
    std::string Uri(const std::string& db = "postgres", const std::string& query = {}) const;

    // Runs `sql` on database `db` as the superuser (over the Unix socket); the result rows,
    // each column as text. False with the reason.
    bool Sql(const std::string& sql, std::string& error,
             std::vector<std::vector<std::string>>* rows = nullptr,
             const std::string& db = "postgres") const;
    // A new database for one test.
    bool CreateDatabase(const std::string& name, std::string& error) const;

private:
    bool MakeData(std::string& error);
    std::vector<std::string> AsServerUser(std::vector<std::string> args) const;

    TempFolder m_folder;
    int m_port = 0;
    bool m_made = false;
    bool m_running = false;
};

}  // namespace quarnel::test
