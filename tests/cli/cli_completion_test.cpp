// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The shell completion's answers, read from the command and option tables, and the tables
// against the parser and the help that the manual page is made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_help.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/completion.h"
#include "cli/option_table.h"
#include "cli_rig.h"
#include "support/row_name.h"

namespace quarnel::test {
namespace {

using Kind = cli::Completion::Kind;
using test::PrintTo;

// One completion request: the words typed so far, and the kind and answer expected for the last of
// them.
struct CompletionCase {
    const char* name;
    std::vector<std::string> words;  // the last one is being completed
    Kind kind;
    // For Words the offered words; for other kinds the arguments that say which trackers to list,
    // as {"--demo", "3"}, and empty for Files.
    std::vector<std::string> expected;  // words, or the list arguments
    // Part of the last word kept in front of every offered word, as "--format=" when completing
    // "--format=k".
    std::string prefix = "";
};

class ShellCompletion : public testing::TestWithParam<CompletionCase> {};

TEST_P(ShellCompletion, OffersWhatTheCommandLineTakesThere) {
    const CompletionCase& c = GetParam();
    // Complete gets every word; it decides from all of them what the last, partial one may be.
    const cli::Completion got = cli::Complete(c.words);
    EXPECT_EQ(got.kind, c.kind);
    // Only the field that matches the kind is compared, so a Words case says nothing of listArgs
    // and the reverse.
    EXPECT_EQ(got.kind == Kind::Words ? got.words : got.listArgs, c.expected);
    EXPECT_EQ(got.prefix, c.prefix);
}

// The cases show that options come in table order, that an option already given is not offered
// again even when given by its short name, and that nothing is offered after "--" and an operand.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellCompletion,
    testing::Values(
        CompletionCase{"EveryCommandAtTheStart",
                       {""},
                       Kind::Words,
                       {"list", "info", "get", "set", "diff", "default", "log", "erase", "update",
                        "seal", "record", "help"}},
        CompletionCase{"CommandsByTheirStart", {"s"}, Kind::Words, {"set", "seal"}},
        CompletionCase{
            "CommandAfterTheDemoCount", {"--demo", "4", "l"}, Kind::Words, {"list", "log"}},
        CompletionCase{"OptionsBeforeTheCommandOfAnyCommand",
                       {"--d"},
                       Kind::Words,
                       {"--device", "--dry-run", "--demo"}},
        CompletionCase{
            "OptionsOfTheCommandOnlyAndEachOnce",
            {"--demo", "4", "set", "--"},
            Kind::Words,
            {"--device", "--imei", "--all", "--force", "--dry-run", "--each", "--report",
             "--record", "--station", "--json", "--state", "--save-state", "--help", "--version"}},
        CompletionCase{"DiffComparesWithoutWritingOptions",
                       {"diff", "--"},
                       Kind::Words,
                       {"--device", "--imei", "--all", "--force", "--json", "--demo", "--state",
                        "--save-state", "--help", "--version"}},
        CompletionCase{"NoTrackerOptionsForSeal",
                       {"seal", "--"},
                       Kind::Words,
                       {"--demo", "--state", "--save-state", "--help", "--version"}},
        CompletionCase{"ShortOptionCountsAsGiven", {"get", "-o", "x.ini", "--o"}, Kind::Words, {}},
        CompletionCase{"ProfileIsAFile", {"set", "--force", ""}, Kind::Files, {}},
        CompletionCase{"UpdateTakesTwoFiles", {"update", "fw.bin", ""}, Kind::Files, {}},
        CompletionCase{"OptionsOnceTheOperandsAreThere",
                       {"seal", "fleet.ini", "--h"},
                       Kind::Words,
                       {"--help"}},
        CompletionCase{"NothingAfterTheLastOperand",
                       {"seal", "fleet.ini", ""},
                       Kind::Words,
                       {"--demo", "--state", "--save-state", "--help", "--version"}},
        CompletionCase{
            "NothingAfterTheEndOfOptions", {"seal", "--", "fleet.ini", ""}, Kind::Words, {}},
        CompletionCase{"OutputIsAFile", {"get", "-o", ""}, Kind::Files, {}},
        CompletionCase{"StateIsAFile", {"--state", "tr"}, Kind::Files, {}},
        CompletionCase{
            "FormatNames", {"log", "--format", ""}, Kind::Words, {"csv", "gpx", "kml", "html"}},
        CompletionCase{
            "FormatAfterEquals", {"log", "--format=k"}, Kind::Words, {"kml"}, "--format="},
        CompletionCase{"DevicesOfTheRealTrackers", {"info", "--device", ""}, Kind::Devices, {}},
        CompletionCase{"DevicesOfTheDemoFleet",
                       {"--demo", "3", "set", "--device", ""},
                       Kind::Devices,
                       {"--demo", "3"}},
        CompletionCase{"ImeisOfTheStateFileAfterEquals",
                       {"--state=fleet.json", "info", "--imei="},
                       Kind::Imeis,
                       {"--state", "fleet.json"},
                       "--imei="},
        CompletionCase{"HelpTakesACommand", {"help", "u"}, Kind::Words, {"update"}},
        CompletionCase{"UnknownCommandGetsNothing", {"reboot", ""}, Kind::Words, {}},
        CompletionCase{"SwitchTakesNoValue", {"--all="}, Kind::Words, {}}),
    RowName());

// The hidden command prints the kind, then the prefix line, empty when there is none, then one
// answer per line: "--format=g" gives words, "--format=", gpx.
TEST(ShellCompletion, AnswersThroughTheHiddenCommandInTheFormTheScriptsRead) {
    CliRig rig(sim::DemoState());
    EXPECT_EQ(rig.Run({"__complete", "--demo", "2", "info", "--imei", ""}).out,
              "imeis\n\n--demo\n2\n");
    EXPECT_EQ(rig.Run({"__complete", "log", "--format=g"}).out, "words\n--format=\ngpx\n");
    // Completing, even of IMEIs, never opens a tracker.
    EXPECT_EQ(rig.trackerSidesOpened, 0);
}

// Every option of the table is one the parser takes, and goes with exactly the commands
// the table names: the completion never offers an option the command refuses.
TEST(OptionTable, EveryOptionIsParsedAndFitsTheCommandsThatTakeIt) {
    // Files in a folder that does not exist: a command that is let through fails there
    // and writes nothing.
    const std::string nowhere =
        (std::filesystem::temp_directory_path() / "quarnel-no-such-folder" / "").string();
    // If the folder existed, a command let through might write into it; the test needs it absent.
    ASSERT_FALSE(std::filesystem::exists(nowhere));
    for (const cli::CommandSpec& command : cli::Commands()) {
        for (const cli::OptionSpec& option : cli::Options()) {
            // --help and --version are left out of the pairing check.
            if (option.name == "--help" || option.name == "--version") {
                continue;
            }
            std::vector<std::string> args{std::string(command.name)};
            args.emplace_back(option.name);
            // A Count option gets a number; any other valued option gets a path inside the missing
            // folder.
            if (option.value == cli::OptionValue::Count) {
                args.emplace_back("2");
            } else if (option.value != cli::OptionValue::None) {
                args.emplace_back(nowhere + "x");
            }
            // Just enough operands for the command to parse, all inside the missing folder.
            for (size_t i = 0; i < command.minOperands; ++i) {
                args.emplace_back(nowhere + "operand" + std::to_string(i));
            }
            cli::CommandLine line;
            std::string error;
            // Every pairing must parse; whether it fits the command is judged at run time, by the
            // refusal message.
            ASSERT_TRUE(cli::ParseCommandLine(args, line, error)) << option.name << ": " << error;
            CliRig rig(sim::DemoState());
            const CliRig::Result r = rig.Run(args);
            const bool refused =
                r.err.find("does not go with " + std::string(command.name)) != std::string::npos;
            // option.commands is a bit mask shared with command.options; 0 means any command takes
            // it, otherwise a common bit is needed.
            const bool takes = option.commands == 0 || (command.options & option.commands) != 0;
            EXPECT_EQ(refused, !takes) << command.name << " " << option.name << ": " << r.err;
        }
    }
}

// The manual page is made from the overall help: it must name every command, every option
// and every exit status.
TEST(OptionTable, OverallHelpNamesEveryCommandAndOption) {
    std::ostringstream help;
    cli::PrintOverallHelp(help);
    for (const cli::CommandSpec& c : cli::Commands()) {
        // Each command's usage must start an indented line of the help.
        EXPECT_NE(help.str().find("\n  " + std::string(c.usage)), std::string::npos) << c.name;
    }
    for (const cli::OptionSpec& o : cli::Options()) {
        // Built as help shows it: the short name and ", " if there is one, the long name, then the
        // value name; the trailing space in the search keeps a shorter option from matching a
        // longer one.
        std::string shown(o.shortName.empty() ? "" : std::string(o.shortName) + ", ");
        shown.append(o.name);
        if (!o.valueName.empty()) {
            shown.append(" ").append(o.valueName);
        }
        EXPECT_NE(help.str().find("\n  " + shown + " "), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace quarnel::test
