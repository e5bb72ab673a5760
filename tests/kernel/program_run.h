// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quarnel::test {

// What a run of quarnelctl says, with the run's own folder shown as "@", and a gone tracker
// told the same way: whether the host's next write was still taken before the unplug is a
// matter of microseconds on a real bus ("went away during" the next command's reply, or
// "did not take" it), and says the same.
std::string ComparableOutput(std::string text, const std::string& folder);

// A program run to its end as a separate process, its output kept.
struct ProgramRun {
    bool ended = false;  // false: it was still running at its limit, and was killed
    int status = -1;     // the exit status, or -1 after a signal
    int signal = 0;      // the signal that ended it, if one did
    pid_t pid = -1;
    std::string out;
    std::string err;
    std::chrono::milliseconds took{0};
};

// Runs `argv` (argv[0] is the program's path) with standard input from /dev/null, in
// folder `workDir` (empty: this process's). Output goes through files in `scratch`. A
// program still running after `limit` is killed: a bound against a hang, not a
// measurement.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                      std::chrono::seconds limit = std::chrono::seconds(120),
                      const std::filesystem::path& workDir = {});

// A program started in the background, watched while it runs, and ended by a signal or by
// itself.
class BackgroundProgram {
public:
    BackgroundProgram(std::vector<std::string> argv, std::filesystem::path scratch);
    ~BackgroundProgram();  // kills it if it still runs
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    std::string Out() const;  // its standard output so far
    std::string Err() const;
    // Waits (at most `limit`) until its standard output holds `text`.
    bool WaitForOutput(const std::string& text, std::chrono::seconds limit);
    void Signal(int signal);
    // Waits for its end, at most `limit`; killed after that.
    ProgramRun Wait(std::chrono::seconds limit = std::chrono::seconds(60));

private:
    std::filesystem::path m_scratch;
    pid_t m_pid = -1;
    std::chrono::steady_clock::time_point m_start;
};

// Where each thread of a program that should have ended is: its kernel wait (wchan and
// kernel stack) and, where gdb is installed, its user-space stack. For the report of a
// hang, so that it says where without a replay.
std::string ThreadStacks(pid_t pid, const std::filesystem::path& scratch);

// How a program that a signal ended died: the signal and, where the test machine kept its
// core (scripts/lib/guest/checks.sh) and gdb is installed, every thread's stack then.
// Empty when no signal ended it.
std::string CrashReport(const ProgramRun& run, const std::string& program,
                        const std::filesystem::path& scratch);

// quarnel-usb-tracker as its own process, serving one simulated tracker on one of the
// machine's device controllers.
class UsbTrackerProcess {
public:
    struct Options {
        std::string udc = "dummy_udc.0";
        std::string statePath;       // empty: the demonstration tracker
        std::string transcriptPath;  // empty: none
        std::string saveStatePath;   // empty: none
    };
    UsbTrackerProcess(std::filesystem::path program, std::filesystem::path scratch);
    ~UsbTrackerProcess();  // stops it if it still runs
    UsbTrackerProcess(const UsbTrackerProcess&) = delete;
    UsbTrackerProcess& operator=(const UsbTrackerProcess&) = delete;

    // Starts it and waits until the host shows its hidraw node. False, with the reason (its
    // standard error included), when it does not come up.
    bool Start(const Options& options, std::string& error);
    // The same in two halves, so that several trackers come up at once: Launch starts the
    // program, WaitUntilPlugged waits for its node.
    bool Launch(const Options& options, std::string& error);
    bool WaitUntilPlugged(std::string& error);
    // Sends SIGTERM and waits for the end (at most `limit`); the exit status, -1 after a
    // signal or when it had to be killed.
    int Stop(std::chrono::seconds limit = std::chrono::seconds(30));
    // Ends it with SIGKILL, as a crash or a pulled power plug would: it removes nothing.
    void Kill();
    bool Running() const { return m_pid > 0; }

    const std::string& HidrawNode() const { return m_hidraw; }
    std::string Output() const;  // its standard output and error so far
    // Whether its gadget is still in configfs.
    bool GadgetPresent() const;

private:
    std::filesystem::path m_program;
    std::filesystem::path m_scratch;
    Options m_options;
    pid_t m_pid = -1;
    std::string m_hidraw;
};

}  // namespace quarnel::test
