// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "record/record_sample.h"
#include "record/record_target.h"
#include "support/temp_folder.h"
#ifdef QUARNEL_TEST_POSTGRES
#include "support/postgres_server.h"
#endif

namespace quarnel::test {

#ifdef QUARNEL_TEST_POSTGRES
// The one PostgreSQL server of a test program, started on first use and stopped when the
// program ends; nothing when it cannot run here (the reason in `why`).
inline PostgresServer* SharedServer(std::string& why) {
    static std::string reason;
    static std::unique_ptr<PostgresServer> server = [] {
        if (!PostgresServer::Available(reason)) {
            return std::unique_ptr<PostgresServer>();
        }
        auto started = std::make_unique<PostgresServer>();
        if (!started->Start(reason)) {
            started.reset();
        }
        return started;
    }();
    why = reason;
    return server.get();
}
#endif

// Fresh records of each kind for one test: files in a folder of its own, or a database of
// its own on the shared server.
class RecordTargets {
public:
    // A new, empty record of `kind`; skips the test when PostgreSQL cannot run here.
    record::RecordTarget Make(record::StoreKind kind) {
        static std::atomic<int> serial{0};
        const std::string name = "record" + std::to_string(serial++);
        switch (kind) {
            case record::StoreKind::Csv:
                return {kind, (m_folder.Path() / (name + ".csv")).string()};
            case record::StoreKind::Sqlite:
                return {kind, (m_folder.Path() / (name + ".db")).string()};
            case record::StoreKind::Postgres:
                break;
        }
#ifdef QUARNEL_TEST_POSTGRES
        std::string why;
        PostgresServer* server = SharedServer(why);
        if (server == nullptr) {
            ADD_FAILURE() << "no PostgreSQL server: " << why;
            return {};
        }
        const std::string db = "test_" + std::to_string(::getpid()) + "_" + name;
        std::string error;
        EXPECT_TRUE(server->CreateDatabase(db, error)) << error;
        return {kind, server->Uri(db)};
#else
        ADD_FAILURE() << "this build's tests have no PostgreSQL server";
        return {};
#endif
    }

    const std::filesystem::path& Folder() const {
        return m_folder.Path();
    }

private:
    TempFolder m_folder;
};

}  // namespace quarnel::test
