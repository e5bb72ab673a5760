// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The record over TLS, as libpq is told: a server of the test's own that takes TLS
// connections only, with a certificate for 127.0.0.1 from a certificate authority the test
// makes with openssl.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "record/record_open.h"
#include "record/record_sample.h"
#include "support/postgres_server.h"
#include "support/spawn_program.h"
#include "support/temp_folder.h"

namespace quarnel::record {
namespace {

// Starts a PostgreSQL server for each test that accepts network connections only over TLS, then
// opens the record through OpenStore with different sslmode settings. SetUp needs the server
// program, and the test fails rather than skips without it. SetUp makes two self-signed
// authorities with openssl and signs the server's certificate with ca only, so other-ca can never
// verify the server. OpenSsl runs openssl as a child process and waits for it. File and Read keep
// every generated file in the test's temporary folder.
class PostgresTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!test::PostgresServer::Available(why)) {
            GTEST_FAIL() << why;
        }
        ASSERT_TRUE(MakeAuthority("ca"));
        ASSERT_TRUE(MakeAuthority("other-ca"));
        // A P-256 key and signing request for CN 127.0.0.1. -nodes leaves the key unencrypted, so
        // the server can load it without a passphrase.
        ASSERT_TRUE(OpenSsl(
            {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", File("server.key"), "-out", File("server.csr"), "-subj", "/CN=127.0.0.1"}));
        std::ofstream(File("san.cnf")) << "subjectAltName = IP:127.0.0.1\n";
        // -CAcreateserial makes the serial file on first use. Two days is enough validity for one
        // run.
        ASSERT_TRUE(OpenSsl({"x509", "-req", "-in", File("server.csr"), "-CA", File("ca.crt"),
                             "-CAkey", File("ca.key"), "-CAcreateserial", "-days", "2", "-out",
                             File("server.crt"), "-extfile", File("san.cnf")}));
        test::PostgresServer::Settings settings;
        // ServerFile is given each file's contents and returns the path written into the server's
        // configuration.
        settings.config = {
            "ssl = on",
            "ssl_cert_file = '" + m_server.ServerFile("server.crt", Read("server.crt")).string() +
                "'",
            "ssl_key_file = '" + m_server.ServerFile("server.key", Read("server.key")).string() +
                "'",
        };
        // TLS or nothing over the network; the test's own look goes through the socket.
        settings.hba = "local all all trust\nhostssl all all 127.0.0.1/32 trust\n";
        std::string error;
        ASSERT_TRUE(m_server.Start(error, settings)) << error;
    }

    std::string File(const std::string& name) { return (m_folder.Path() / name).string(); }

    std::string Read(const std::string& name) {
        std::ifstream in(File(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool OpenSsl(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/openssl");
        const pid_t pid = test::SpawnProgram(args, File("openssl.out"), File("openssl.err"));
        int status = 0;
        // Retries waitpid while a signal interrupts it. A pid of 0 means the spawn failed, and
        // both the loop and the result treat it as failure.
        while (pid != 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Success only on a normal exit with status 0; being killed by a signal counts as failure.
        const bool ok = pid != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(ok) << Read("openssl.err");
        return ok;
    }

    bool MakeAuthority(const std::string& name) {
        return OpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", File(name + ".key"), "-out", File(name + ".crt"),
                        "-days", "2", "-subj", "/CN=Quarnel test " + name});
    }

    RecordTarget Target(const std::string& query) {
        // The query is appended to the server's URI, so each test picks its own sslmode and root
        // certificate.
        return {StoreKind::Postgres, m_server.Uri("postgres", query)};
    }

    test::TempFolder m_folder;
    test::PostgresServer m_server;
};

TEST_F(PostgresTlsTest, KeepsTheRecordOverAVerifiedConnection) {
    std::string error;
    // verify-full with the signing authority: both the certificate chain and the host name must
    // check.
    auto store = OpenStore(Target("sslmode=verify-full&sslrootcert=" + File("ca.crt")),
                           OpenFor::Appending, error);
    ASSERT_TRUE(store) << error;
    bool added = false;
    ASSERT_TRUE(
        store->Append(test::SampleRow("tls", 1717243200000, "356938035643809"), added, error))
        << error;
    EXPECT_TRUE(added);
    std::vector<std::vector<std::string>> rows;
    // Reads back through the server's own connection, which the hba's local line lets in over the
    // socket without TLS.
    ASSERT_TRUE(m_server.Sql("SELECT row_id FROM quarnel_record", error, &rows)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "tls");
}

TEST_F(PostgresTlsTest, RefusesAServerItsAuthorityDidNotCertify) {
    std::string error;
    // Same server, but only other-ca is trusted, so verification fails and OpenStore returns
    // nothing, with OpenSSL's reason in the error.
    EXPECT_FALSE(OpenStore(Target("sslmode=verify-full&sslrootcert=" + File("other-ca.crt")),
                           OpenFor::Appending, error));
    EXPECT_NE(error.find("certificate verify failed"), std::string::npos) << error;
}

TEST_F(PostgresTlsTest, IsRefusedWithoutTlsWhereTheServerDemandsIt) {
    std::string error;
    // hostssl is the only network line, so a plain connection matches no hba entry and the
    // server's refusal mentions no encryption.
    EXPECT_FALSE(OpenStore(Target("sslmode=disable"), OpenFor::Appending, error));
    EXPECT_NE(error.find("no encryption"), std::string::npos) << error;
}

}  // namespace
}  // namespace quarnel::record
