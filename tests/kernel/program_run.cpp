// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kernel/program_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "kernel/gadget_host.h"
#include "support/spawn_program.h"

namespace quarnel::test {

namespace {

using SteadyTime = std::chrono::steady_clock;

// Opening a missing or unreadable file leaves the stream failed, so the iterator range is empty
// and the result is "" rather than an error.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& outFile,
            const std::filesystem::path& errFile, const std::filesystem::path& workDir = {}) {
    return SpawnProgram(args, outFile.string(), errFile.string(), workDir.string());
}

// Waits for `pid` until `deadline`; its exit status (-1 after a signal, which goes to
// `signal`), or nothing yet.
bool WaitUntil(pid_t pid, SteadyTime::time_point deadline, int& status, int* signal = nullptr) {
    for (;;) {
        int wstatus = 0;
        const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) {
            // A normal exit gives its exit code (for example 3); a death by signal gives -1, and
            // the signal number goes to `signal`.
            status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
            if (signal != nullptr) {
                *signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
            }
            return true;
        }
        if (done < 0 || SteadyTime::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::string ComparableOutput(std::string text, const std::string& folder) {
    // Each match is replaced in turn until none is left. For example, with folder "/tmp/r1",
    // "wrote /tmp/r1/p.ini" becomes "wrote @/p.ini".
    for (size_t at; (at = text.find(folder)) != std::string::npos;) {
        text.replace(at, folder.size(), "@");
    }
    // The pattern has no regex metacharacters, so this is a plain text replacement of every
    // occurrence.
    return std::regex_replace(text, std::regex("the tracker did not take "),
                              "the tracker went away during ");
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                      std::chrono::seconds limit, const std::filesystem::path& workDir) {
    ProgramRun run;
    const auto outFile = scratch / "program.out";
    const auto errFile = scratch / "program.err";
    const auto start = SteadyTime::now();
    // The clock starts before the spawn, so `took` includes start-up and, on a timeout, the kill
    // and reap.
    const pid_t pid = Spawn(argv, outFile, errFile, workDir);
    // A spawn failure returns with `ended` false, `status` -1 and `pid` -1, and only `err` is set.
    // `argv.at(0)` throws on an empty argv.
    if (pid <= 0) {
        run.err = "cannot start " + argv.at(0);
        return run;
    }
    run.pid = pid;
    run.ended = WaitUntil(pid, start + limit, run.status, &run.signal);
    // After a timeout, `status` stays -1 and `signal` stays 0 even though SIGKILL ended it, so
    // CrashReport gives nothing for a run that hung. The blocking waitpid reaps the child so it
    // does not remain a zombie.
    if (!run.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyTime::now() - start);
    // The files are read only after the process has been reaped, so all of its output has been
    // written.
    run.out = ReadAll(outFile);
    run.err = ReadAll(errFile);
    return run;
}

// `m_start` is taken at construction, so the `took` reported by Wait covers the program's whole
// life, including time spent in WaitForOutput or between calls.
BackgroundProgram::BackgroundProgram(std::vector<std::string> argv, std::filesystem::path scratch)
    : m_scratch(std::move(scratch)), m_start(SteadyTime::now()) {
    m_pid = Spawn(argv, m_scratch / "background.out", m_scratch / "background.err");
}

BackgroundProgram::~BackgroundProgram() {
    if (Started()) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::string BackgroundProgram::Out() const {
    return ReadAll(m_scratch / "background.out");
}

std::string BackgroundProgram::Err() const {
    return ReadAll(m_scratch / "background.err");
}

// Re-reads the whole output file every 20 ms and checks it before the deadline, so a `limit` of
// zero still checks once. It does not notice that the program has ended; it keeps polling until
// the deadline.
bool BackgroundProgram::WaitForOutput(const std::string& text, std::chrono::seconds limit) {
    const auto deadline = SteadyTime::now() + limit;
    while (Out().find(text) == std::string::npos) {
        if (SteadyTime::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void BackgroundProgram::Signal(int signal) {
    // Once Wait has run, `m_pid` is -1, so later signals go nowhere instead of reaching a process
    // that may have reused the pid.
    if (Started()) {
        ::kill(m_pid, signal);
    }
}

ProgramRun BackgroundProgram::Wait(std::chrono::seconds limit) {
    ProgramRun run;
    if (!Started()) {
        return run;
    }
    run.pid = m_pid;
    run.ended = WaitUntil(m_pid, SteadyTime::now() + limit, run.status, &run.signal);
    if (!run.ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Clearing the pid makes the destructor, Signal and a second Wait do nothing; a second Wait
    // returns a default ProgramRun. Out and Err still work afterwards because they read the files.
    m_pid = -1;
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyTime::now() - m_start);
    run.out = Out();
    run.err = Err();
    return run;
}

UsbTrackerProcess::UsbTrackerProcess(std::filesystem::path program, std::filesystem::path scratch)
    : m_program(std::move(program)), m_scratch(std::move(scratch)) {}

UsbTrackerProcess::~UsbTrackerProcess() {
    if (Running()) {
        Stop();
    }
}

bool UsbTrackerProcess::Start(const Options& options, std::string& error) {
    // WaitUntilPlugged runs only if Launch succeeded, because of the short-circuit `&&`.
    return Launch(options, error) && WaitUntilPlugged(error);
}

bool UsbTrackerProcess::Launch(const Options& options, std::string& error) {
    // The options are stored before anything can fail, so Output and GadgetPresent use this udc
    // even after a failed launch.
    m_options = options;
    if (!WaitUntilNoNodeOfSerial(options.udc)) {
        error = "the host still shows the node of an earlier gadget on " + options.udc;
        return false;
    }
    std::vector<std::string> args = {m_program.string(), "--udc", options.udc};
    // Each option is passed only when its path is set. For example, statePath "s.json" with the
    // others empty gives {program, --udc, dummy_udc.0, --state, s.json}.
    for (const auto& [option, value] : {std::pair{"--state", options.statePath},
                                        std::pair{"--transcript", options.transcriptPath},
                                        std::pair{"--save-state", options.saveStatePath}}) {
        if (!value.empty()) {
            args.push_back(option);
            args.push_back(value);
        }
    }
    // The output files are named after the udc, so trackers on different controllers can share one
    // scratch folder without mixing their output.
    m_pid = Spawn(args, m_scratch / ("tracker-" + options.udc + ".out"),
                  m_scratch / ("tracker-" + options.udc + ".err"));
    if (m_pid <= 0) {
        error = "cannot start " + m_program.string();
        return false;
    }
    return true;
}

bool UsbTrackerProcess::WaitUntilPlugged(std::string& error) {
    const auto deadline = SteadyTime::now() + std::chrono::seconds(30);
    // `m_hidraw` is reassigned on every pass and holds the node once the loop ends.
    while ((m_hidraw = HidrawNodeOfSerial(m_options.udc)).empty()) {
        int status = 0;
        // A deadline of now makes this a single non-blocking check for an early exit, which lets
        // the error carry the tracker's own output instead of waiting out the 30 s.
        if (WaitUntil(m_pid, SteadyTime::now(), status)) {
            // The child has already been reaped, so `Running` must become false; otherwise Stop or
            // the destructor would signal a pid that is gone.
            m_pid = -1;
            error =
                "quarnel-usb-tracker ended with status " + std::to_string(status) + ": " + Output();
            return false;
        }
        if (SteadyTime::now() >= deadline) {
            error = "no hidraw node for the gadget on " + m_options.udc + ": " + Output();
            // On a timeout the tracker is left running; Stop, Kill or the destructor ends it.
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int UsbTrackerProcess::Stop(std::chrono::seconds limit) {
    if (!Running()) {
        return -1;
    }
    ::kill(m_pid, SIGTERM);
    int status = -1;
    if (!WaitUntil(m_pid, SteadyTime::now() + limit, status)) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Reset because a process that had to be killed reports -1, not any status left from the
        // failed wait.
        status = -1;
    }
    m_pid = -1;
    return status;
}

// Sends no SIGTERM first, so the tracker cannot clean up after itself; the reap still prevents a
// zombie.
void UsbTrackerProcess::Kill() {
    if (!Running()) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::string UsbTrackerProcess::Output() const {
    // Standard output comes first and standard error after it, so their lines are not interleaved
    // in time order.
    return ReadAll(m_scratch / ("tracker-" + m_options.udc + ".out")) +
           ReadAll(m_scratch / ("tracker-" + m_options.udc + ".err"));
}

bool UsbTrackerProcess::GadgetPresent() const {
    std::error_code error;
    // The error_code overload does not throw; any error counts as absent. The checked path is
    // "quarnel-" followed by the udc, for example quarnel-dummy_udc.0.
    return std::filesystem::exists("/sys/kernel/config/usb_gadget/quarnel-" + m_options.udc, error);
}

// gdb's backtrace of every thread of `target` (a running process: -p PID; or a program and
// its core), run in `folder`; empty where gdb is not installed.
std::string AllThreadBacktraces(std::vector<std::string> target,
                                const std::filesystem::path& folder, std::chrono::seconds limit) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An empty string also comes back when the folder cannot be created.
    if (ec || ::access("/usr/bin/gdb", X_OK) != 0) {
        return {};
    }
    std::vector<std::string> argv{"/usr/bin/gdb", "-batch", "-nx"};
    argv.insert(argv.end(), target.begin(), target.end());
    argv.insert(argv.end(), {"-ex", "thread apply all bt"});
    // Only gdb's standard output is returned; its standard error stays in `folder`.
    return RunProgram(argv, folder, limit).out;
}

std::string ThreadStacks(pid_t pid, const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    std::string text;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code ec;
    // A pid with no /proc entry (for example, one that has already been reaped) sets `ec` instead
    // of throwing, and the function then returns the message without running gdb.
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, ec)) {
        // Strips the trailing newlines of comm and wchan so that each one fits inside the header
        // line.
        auto line = [](std::string s) {
            while (!s.empty() && s.back() == '\n') {
                s.pop_back();
            }
            return s;
        };
        // Produces, for example, "thread 4711 (tracker), waiting in do_wait", followed by the
        // kernel stack. A stack file that cannot be read adds nothing, because ReadAll returns "".
        text += "thread " + task.path().filename().string() + " (" +
                line(ReadAll(task.path() / "comm")) + "), waiting in " +
                line(ReadAll(task.path() / "wchan")) + "\n" + ReadAll(task.path() / "stack");
    }
    if (ec) {
        return "no threads to show: " + ec.message() + "\n";
    }
    return text + AllThreadBacktraces({"-p", std::to_string(pid)}, scratch / "stacks",
                                      std::chrono::seconds(60));
}

std::string CrashReport(const ProgramRun& run, const std::string& program,
                        const std::filesystem::path& scratch) {
    // A run that exited normally, failed to start, or timed out has `signal` 0 and gets no report.
    if (run.signal == 0) {
        return {};
    }
    std::string text = "it was ended by signal " + std::to_string(run.signal) + " (" +
                       ::strsignal(run.signal) + ")\n";
    // The core is looked up by the pid the run recorded.
    const std::filesystem::path core = "/tmp/cores/core." + std::to_string(run.pid);
    if (!std::filesystem::exists(core)) {
        return text + "no core of it was kept\n";
    }
    text +=
        AllThreadBacktraces({program, core.string()}, scratch / "crash", std::chrono::seconds(120));
    return text + "its core: " + core.string() + "\n";
}

}  // namespace quarnel::test
