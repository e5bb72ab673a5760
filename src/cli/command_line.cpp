// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/command_line.h"

#include <algorithm>

#include "os/files.h"

namespace quarnel::cli {

namespace {

// Walks the arguments once, left to right. m_next is the index of the next unread argument, and
// options that take a value advance it past that value.
class Parser {
public:
    Parser(const std::vector<std::string>& args, CommandLine& out) : m_args(args), m_out(out) {}

    bool Run(std::string& error) {
        bool optionsEnded = false;
        while (m_next < m_args.size()) {
            const std::string& arg = m_args[m_next++];
            // A lone "-", anything after "--", and anything not starting with '-' is an operand.
            // For example, "diff -" gives the operand "-".
            if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
                Operand(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (!Option(arg, error)) {
                return false;
            }
        }
        return true;
    }

private:
    void Operand(const std::string& arg) {
        // The first operand is the command and the rest are its operands: "diff a.ini" gives
        // command "diff" and operands {"a.ini"}.
        if (m_out.command.empty()) {
            m_out.command = arg;
        } else {
            m_out.operands.push_back(arg);
        }
    }

    // "--name VALUE" or "--name=VALUE" (and "-o VALUE").
    bool Value(const std::string& name, const std::string& arg, std::string& value,
               std::string& error) {
        // For "--imei=123" with name "--imei", arg[6] is '=', so the value is "123". Otherwise the
        // next argument is taken whatever it is: "--imei --all" gives the value "--all".
        if (arg.size() > name.size() && arg[name.size()] == '=') {
            value = arg.substr(name.size() + 1);
            return true;
        }
        if (m_next >= m_args.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        value = m_args[m_next++];
        return true;
    }

    template <typename T>
    bool Once(std::optional<T>& slot, const std::string& name, T value, std::string& error) {
        // Any earlier value counts, including an empty one from "--imei=".
        if (slot) {
            error = "option " + name + " is given twice";
            return false;
        }
        slot = std::move(value);
        return true;
    }

    static bool Named(const std::string& arg, const std::string& name) {
        // Matches the exact name or the name followed by '=': "--device=x" matches "--device", but
        // "--devices" does not.
        return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                               arg[name.size()] == '=');
    }

    bool Option(const std::string& arg, std::string& error) {
        std::string value;
        // Sets a flag and parsing goes on, so a later bad option still fails the parse.
        if (arg == "-h" || arg == "--help") {
            m_out.help = true;
        } else if (arg == "--version") {
            m_out.version = true;
        } else if (Named(arg, "--demo")) {
            return Demo(arg, error);
        } else if (Named(arg, "--device")) {
            // Command options are recorded under one spelling each (-o as "--output") before their
            // value is checked. --state, --save-state, --demo, --help and --version are not
            // recorded.
            m_out.commandOptions.push_back("--device");
            return Value("--device", arg, value, error) &&
                   Once(m_out.choice.device, "--device", value, error);
        } else if (Named(arg, "--imei")) {
            m_out.commandOptions.push_back("--imei");
            return Value("--imei", arg, value, error) &&
                   Once(m_out.choice.imei, "--imei", value, error);
        } else if (arg == "--all") {
            m_out.commandOptions.push_back("--all");
            m_out.choice.all = true;
        } else if (arg == "--each") {
            m_out.commandOptions.push_back("--each");
            m_out.each = true;
        } else if (Named(arg, "--report")) {
            m_out.commandOptions.push_back("--report");
            return Value("--report", arg, value, error) &&
                   Once(m_out.report, "--report", value, error);
        } else if (Named(arg, "--record")) {
            m_out.commandOptions.push_back("--record");
            return Value("--record", arg, value, error) &&
                   Once(m_out.record, "--record", value, error);
        } else if (Named(arg, "--station")) {
            m_out.commandOptions.push_back("--station");
            return Value("--station", arg, value, error) &&
                   Once(m_out.station, "--station", value, error);
        } else if (Named(arg, "--since")) {
            m_out.commandOptions.push_back("--since");
            return Value("--since", arg, value, error) &&
                   Once(m_out.since, "--since", value, error);
        } else if (arg == "--json") {
            m_out.commandOptions.push_back("--json");
            m_out.json = true;
        } else if (arg == "--failed") {
            m_out.commandOptions.push_back("--failed");
            m_out.failed = true;
        } else if (Named(arg, "--state")) {
            return Value("--state", arg, value, error) &&
                   Once(m_out.global.stateFile, "--state", os::PathFromUtf8(value), error);
        } else if (Named(arg, "--save-state")) {
            return Value("--save-state", arg, value, error) &&
                   Once(m_out.global.saveStateFile, "--save-state", os::PathFromUtf8(value), error);
        } else if (arg == "-o" || Named(arg, "--output")) {
            m_out.commandOptions.push_back("--output");
            // A missing value is reported with the spelling used, but a second -o or --output is
            // reported as "--output".
            return Value(arg == "-o" ? "-o" : "--output", arg, value, error) &&
                   Once(m_out.output, "--output", value, error);
        } else if (arg == "--dry-run") {
            m_out.commandOptions.push_back("--dry-run");
            m_out.dryRun = true;
        } else if (arg == "--force") {
            m_out.commandOptions.push_back("--force");
            m_out.force = true;
        } else if (Named(arg, "--format")) {
            m_out.commandOptions.push_back("--format");
            return Value("--format", arg, value, error) &&
                   Once(m_out.format, "--format", value, error);
        } else {
            error = "unknown option " + arg;
            return false;
        }
        return true;
    }

    static bool Digits(const std::string& s) {
        // At most four digits, so the stoul below cannot overflow: "12345" is not a count.
        return !s.empty() && s.size() <= 4 &&
               s.find_first_not_of("0123456789") == std::string::npos;
    }

    // "--demo", "--demo N" or "--demo=N": N simulated trackers. A command or file is never
    // a plain number, so a number after --demo is its count.
    bool Demo(const std::string& arg, std::string& error) {
        std::string count;
        // Named matched, so a longer argument is "--demo=…" and substr(7) skips the '='.
        // "--demo=3" gives "3", and "--demo=" gives "", which Digits refuses.
        if (arg.size() > 6) {
            count = arg.substr(7);
            if (!Digits(count)) {
                error = "--demo takes a number of trackers, not \"" + count + "\"";
                return false;
            }
        } else if (m_next < m_args.size() && Digits(m_args[m_next])) {
            count = m_args[m_next++];
        }
        // Checked after any count was consumed, so "--demo 2 --demo" fails here.
        if (m_out.global.demo) {
            error = "option --demo is given twice";
            return false;
        }
        m_out.global.demo = true;
        if (!count.empty()) {
            const unsigned long n = std::stoul(count);
            // "0" passes Digits but is refused here, as is anything above kMaxDemoTrackers.
            // Without a count, demoTrackers keeps its default.
            if (n < 1 || n > kMaxDemoTrackers) {
                error = "--demo takes 1 to " + std::to_string(kMaxDemoTrackers) + " trackers";
                return false;
            }
            m_out.global.demoTrackers = n;
        }
        return true;
    }

    const std::vector<std::string>& m_args;
    CommandLine& m_out;
    size_t m_next = 0;
};

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // Reset first, so nothing from an earlier parse remains. On failure `out` holds whatever was
    // parsed before the error.
    out = CommandLine{};
    return Parser(args, out).Run(error);
}

}  // namespace quarnel::cli
