// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "wine/wine_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

// The environment handed to posix_spawn, so the agent inherits this process's variables,
// WINEPREFIX among them.
extern char** environ;

namespace quarnel::wine {

namespace {

using SteadyTime = std::chrono::steady_clock;

// How long the agent may take to end after "quit" (a Wine process ends slowly under
// software emulation).
constexpr auto kEndLimit = std::chrono::seconds(30);

// An unset variable and an empty one both read as the empty string.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Waits for `pid` until `deadline`; whether it ended.
bool WaitUntil(pid_t pid, SteadyTime::time_point deadline) {
    // Polls without blocking every 10 ms; an error from waitpid also counts as ended, so the
    // caller never waits on a child it cannot reap.
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) {
            return true;
        }
        if (SteadyTime::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

// All three variables must be set and non-empty; nullptr means the Wine tests can run.
const char* WineSkipReason() {
    if (Environment("QUARNEL_WINE").empty() || Environment("QUARNEL_WINDOWS_BIN").empty() ||
        Environment("WINEPREFIX").empty()) {
        return "no Windows build under Wine here: these tests run in the machine "
               "scripts/kernel-test.sh boots";
    }
    return nullptr;
}

// The Wine launcher first, then the program's path under QUARNEL_WINDOWS_BIN, then `args`.
std::vector<std::string> WineCommand(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {
        Environment("QUARNEL_WINE"),
        (std::filesystem::path(Environment("QUARNEL_WINDOWS_BIN")) / exe).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<pid_t> ProcessesWith(const std::string& text) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries of /proc are processes, which also makes std::stol below unable
        // to fail.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) {
            continue;
        }
        // The command line holds the arguments separated by NUL bytes, and `text` is searched for
        // in those raw bytes.
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(cmdline)),
                               std::istreambuf_iterator<char>());
        // A zombie has an empty command line and is no longer running.
        if (line.find(text) != std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

// Returns without starting anything when the tests are skipped or a pipe cannot be made; Stop then
// has only descriptors to close.
WineAgent::WineAgent(const std::filesystem::path& errorLog) {
    if (WineSkipReason() != nullptr) {
        return;
    }
    int requests[2];
    int answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The agent reads requests on standard input and answers on standard output, while its
    // standard error is appended to `errorLog` so that Wine's messages stay out of the protocol;
    // the dup2 copies lose O_CLOEXEC, the originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<std::string> args = WineCommand("wine_hid_agent.exe", {});
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        m_pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(requests[0]);
    ::close(answers[1]);
    m_toAgent = requests[1];
    m_fromAgent = answers[0];
    m_backend = std::make_unique<RemoteHidBackend>(m_toAgent, m_fromAgent);
}

WineAgent::~WineAgent() {
    Stop();
}

bool WineAgent::Stop() {
    // Without an agent only the descriptors still open are closed; -1 marks a closed one, so a
    // second Stop does nothing more.
    if (m_pid <= 0) {
        for (int* fd : {&m_toAgent, &m_fromAgent}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
        return false;
    }
    // Closing the request pipe after "quit" ends the agent's input even if it did not take the
    // quit; it gets kEndLimit, then SIGKILL, and is reaped either way.
    const bool quit = m_backend->Quit();
    ::close(m_toAgent);  // the agent's reading thread sees the end
    m_toAgent = -1;
    bool ended = WaitUntil(m_pid, SteadyTime::now() + kEndLimit);
    if (!ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    ::close(m_fromAgent);
    m_fromAgent = -1;
    m_pid = -1;
    // True only when the agent said yes and ended by itself.
    return quit && ended;
}

}  // namespace quarnel::wine
