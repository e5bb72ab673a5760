// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/quarnelctl.h"

#include <exception>

#include "cli/cli_help.h"
#include "cli/commands.h"
#include "cli/completion.h"
#include "cli/device_run.h"
#include "cli/option_table.h"
#include "cli/record_keeping.h"

namespace quarnel::cli {

namespace {

// When the first argument is this, the rest of the arguments go to Complete, and no command runs.
constexpr std::string_view kCompleteCommand = "__complete";
constexpr std::string_view kHint = " (see quarnelctl --help)";

// Every usage error gets the same hint appended and the Usage exit status.
int UsageError(CliEnvironment& env, const std::string& message) {
    return Report(env, {ExitStatus::Usage, message + std::string(kHint)});
}

// The options that choose trackers, against each other.
std::optional<std::string> ChoiceMisfit(const CommandLine& line) {
    // The checks run in this order, so a line that breaks several rules gets only the first
    // message. For example, --all --device --imei is refused for --device with --imei.
    const TrackerChoice& c = line.choice;
    if (c.device && c.imei) {
        return "choose the tracker with --device or with --imei, not both";
    }
    if (c.all && (c.device || c.imei)) {
        return "--all works on every tracker; it does not go with --device or --imei";
    }
    if (line.each && (c.all || c.device || c.imei)) {
        return "--each waits for trackers to be plugged in; it does not go with --all, --device "
               "or --imei";
    }
    if (line.dryRun && (line.each || line.report)) {
        return "--dry-run sends nothing, so it goes neither with --each nor with --report";
    }
    // By this point --report is known not to go with --dry-run. It still needs --each or --all.
    if (line.report && !line.each && !c.all) {
        return "--report records a run on several trackers: it goes with --each or --all";
    }
    return std::nullopt;
}

// The command line against the command: operands, options, global options.
std::optional<std::string> Misfit(const CommandLine& line, const CommandSpec& command) {
    // For example, a command with minOperands 1 and maxOperands 1 refuses both zero and two
    // operands, giving its usage line.
    const size_t n = line.operands.size();
    if (n < command.minOperands || n > command.maxOperands) {
        return "wrong number of arguments for " + std::string(command.name) +
               " (usage: quarnelctl " + std::string(command.usage) + ")";
    }
    for (const std::string& given : line.commandOptions) {
        const OptionSpec* option = FindOption(given);
        // An option goes with a command when their flags share a bit. An unknown option, or one
        // whose commands is 0, never does.
        if (option == nullptr || (command.options & option->commands) == 0) {
            return "option " + given + " does not go with " + std::string(command.name);
        }
    }
    // This is checked before the tracker choice, so its message takes precedence over
    // ChoiceMisfit's.
    if (line.global.saveStateFile && !line.global.Simulated()) {
        return "--save-state needs --demo or --state";
    }
    return ChoiceMisfit(line);
}

// The order matters: --version beats everything, then the help command, then --help with or
// without a command. Only after that are operands and options checked, so a command's help works
// even on a line that would be refused.
int Dispatch(const std::vector<std::string>& args, CliEnvironment& env) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(args, line, error)) {
        return UsageError(env, error);
    }
    if (line.version) {
        env.out << "quarnelctl " << QUARNEL_VERSION << "\n";
        return 0;
    }
    if (line.command == "help") {
        if (line.operands.empty()) {
            PrintOverallHelp(env.out);
            return 0;
        }
        const CommandSpec* command = FindCommand(line.operands.front());
        // help takes at most one operand. "help a b" is refused with a message naming only a.
        if (command == nullptr || line.operands.size() > 1) {
            return UsageError(env, "no such command: " + line.operands.front());
        }
        PrintCommandHelp(env.out, *command);
        return 0;
    }
    if (line.command.empty()) {
        if (line.help) {
            PrintOverallHelp(env.out);
            return 0;
        }
        return UsageError(env, "no command given");
    }
    const CommandSpec* command = FindCommand(line.command);
    if (command == nullptr) {
        return UsageError(env, "no such command: " + line.command);
    }
    if (line.help) {
        PrintCommandHelp(env.out, *command);
        return 0;
    }
    if (auto misfit = Misfit(line, *command)) {
        return UsageError(env, *misfit);
    }
    // RunRecorded adds the record's own checks, and it keeps rows when --record is given.
    return RunRecorded(line, env, [&] { return command->run(line, env); });
}

}  // namespace

int RunQuarnelctl(const std::vector<std::string>& args, CliEnvironment& env) {
    // An exception escaping completion or a command becomes the Unexpected status with its
    // message, instead of leaving the program.
    try {
        // The shell completion's question (packaging/completion/): not a command of its own,
        // so no help lists it.
        if (!args.empty() && args.front() == kCompleteCommand) {
            PrintCompletion(env.out, Complete({args.begin() + 1, args.end()}));
            return 0;
        }
        return Dispatch(args, env);
    } catch (const std::exception& e) {
        return Report(env, {ExitStatus::Unexpected, std::string("unexpected error: ") + e.what()});
    } catch (...) {
        return Report(env, {ExitStatus::Unexpected, "unexpected error"});
    }
}

}  // namespace quarnel::cli
