// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/completion.h"

#include <algorithm>
#include <string_view>

#include "cli/commands.h"
#include "cli/log_format.h"
#include "cli/option_table.h"

namespace quarnel::cli {

namespace {

// True only for a nonempty word of ASCII digits: "12" passes, while "", "-1" and "1.5" do not.
// Read uses it to decide whether a counting option took the next word.
bool Digits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// substr clamps to the string's end, so a start longer than s just fails to match. An empty start
// matches any word, so an empty typed word offers every candidate.
bool StartsWith(std::string_view s, std::string_view start) {
    return s.substr(0, start.size()) == start;
}

// The command line before the word completed, read as the parser reads it.
struct Seen {
    const CommandSpec* command = nullptr;
    bool help = false;  // the "help" command
    // Every word after the command, or after help, counts here, including the words after an
    // unknown command.
    size_t operands = 0;
    bool optionsEnded = false;
    std::vector<const OptionSpec*> options;
    // Holds --demo and --state, each with its value when it had one, handed back with device and
    // IMEI completions.
    std::vector<std::string> listArgs;
    const OptionSpec* awaitingValue = nullptr;  // the word completed is this option's value
    bool unknownCommand = false;
};

Seen Read(const std::vector<std::string>& done) {
    Seen seen;
    for (size_t i = 0; i < done.size(); ++i) {
        const std::string& word = done[i];
        const bool last = i + 1 == done.size();
        // Only the first "--" ends options; a later one counts as an operand.
        if (!seen.optionsEnded && word == "--") {
            seen.optionsEnded = true;
            continue;
        }
        // A lone "-" is not an option, so it counts as a word such as an operand.
        if (!seen.optionsEnded && word.size() > 1 && word[0] == '-') {
            const size_t equals = word.find('=');
            const OptionSpec* option = FindOption(word.substr(0, equals));
            // An unknown option is skipped without taking a value, so a word after it is read as
            // the command or an operand.
            if (option == nullptr) {
                continue;
            }
            seen.options.push_back(option);
            std::string value;
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
            } else if (option->value == OptionValue::Count) {
                // A counting option takes the next word only when that word is all digits and
                // already finished. For example, with an option, then "3", then "set", the 3 is
                // its count and set is the command.
                if (!last && Digits(done[i + 1])) {
                    value = done[++i];
                }
            } else if (option->value != OptionValue::None) {
                // A value option as the last finished word means the typed word is its value, so
                // reading stops there.
                if (last) {
                    seen.awaitingValue = option;
                    break;
                }
                value = done[++i];
            }
            if (option->name == "--demo" || option->name == "--state") {
                seen.listArgs.emplace_back(option->name);
                if (!value.empty()) {
                    seen.listArgs.push_back(value);
                }
            }
            continue;
        }
        // The first word that is not an option decides: "help", a known command or an unknown
        // word. Every later word is an operand.
        if (seen.command == nullptr && !seen.help && !seen.unknownCommand) {
            seen.help = word == "help";
            seen.command = FindCommand(word);
            seen.unknownCommand = !seen.help && seen.command == nullptr;
        } else {
            ++seen.operands;
        }
    }
    return seen;
}

void AddMatching(Completion& c, std::string_view typed, std::string_view word) {
    if (StartsWith(word, typed)) {
        c.words.emplace_back(word);
    }
}

// Files, devices and IMEIs are passed to the caller by kind alone; only log format names are
// filtered here against the typed text. Options with no value, a count or free text give an empty
// list.
Completion Value(const OptionSpec& option, std::string_view typed, const Seen& seen) {
    Completion c;
    switch (option.value) {
        case OptionValue::File:
            c.kind = Completion::Kind::Files;
            break;
        case OptionValue::Device:
            c.kind = Completion::Kind::Devices;
            c.listArgs = seen.listArgs;
            break;
        case OptionValue::Imei:
            c.kind = Completion::Kind::Imeis;
            c.listArgs = seen.listArgs;
            break;
        case OptionValue::Format:
            for (LogFormat format : kLogFormats) {
                AddMatching(c, typed, LogFormatName(format));
            }
            break;
        case OptionValue::None:
        case OptionValue::Count:
        case OptionValue::Text:
            break;
    }
    return c;
}

// The options that may still come: global ones, and those of the command (before the
// command, those of any command), each once.
Completion OptionNames(std::string_view typed, const Seen& seen) {
    Completion c;
    for (const OptionSpec& option : Options()) {
        const bool fits = option.commands == 0 || seen.command == nullptr ||
                          (seen.command->options & option.commands) != 0;
        const bool given =
            std::find(seen.options.begin(), seen.options.end(), &option) != seen.options.end();
        if (fits && !given) {
            AddMatching(c, typed, option.name);
        }
    }
    return c;
}

}  // namespace

Completion Complete(const std::vector<std::string>& words) {
    // The last word is the one being completed, possibly empty, and done holds every word before
    // it.
    const std::string typed = words.empty() ? std::string() : words.back();
    const std::vector<std::string> done(words.begin(), words.end() - (words.empty() ? 0 : 1));
    const Seen seen = Read(done);
    if (seen.awaitingValue != nullptr) {
        return Value(*seen.awaitingValue, typed, seen);
    }
    // For "--output=pro", the value "pro" is completed and the prefix "--output=" is returned for
    // the caller to put back before each word.
    if (!seen.optionsEnded && StartsWith(typed, "-")) {
        const size_t equals = typed.find('=');
        if (equals != std::string::npos) {
            const OptionSpec* option = FindOption(typed.substr(0, equals));
            if (option == nullptr || option->value == OptionValue::None) {
                return {};
            }
            Completion c = Value(*option, typed.substr(equals + 1), seen);
            c.prefix = typed.substr(0, equals + 1);
            return c;
        }
        return OptionNames(typed, seen);
    }
    Completion c;
    if (seen.unknownCommand) {
        return c;
    }
    if (seen.command == nullptr && !seen.help) {
        for (const CommandSpec& command : Commands()) {
            AddMatching(c, typed, command.name);
        }
        AddMatching(c, typed, "help");
        return c;
    }
    if (seen.help) {
        if (seen.operands == 0) {
            for (const CommandSpec& command : Commands()) {
                AddMatching(c, typed, command.name);
            }
        }
        return c;
    }
    // Every operand of a command is a file: a profile, a log file, an image, a digest.
    if (seen.operands < seen.command->maxOperands) {
        c.kind = Completion::Kind::Files;
        return c;
    }
    // With every operand given, only options remain, and none are offered after "--".
    return seen.optionsEnded ? c : OptionNames(typed, seen);
}

void PrintCompletion(std::ostream& out, const Completion& completion) {
    // The array is indexed by the enum's value, so this order must follow Completion::Kind's. The
    // output is the kind, then the prefix, then words for a word list or listArgs for the other
    // kinds; Value never fills listArgs for files, so a file completion prints two lines.
    static constexpr std::string_view kKinds[] = {"words", "files", "devices", "imeis"};
    out << kKinds[static_cast<int>(completion.kind)] << "\n" << completion.prefix << "\n";
    const auto& lines =
        completion.kind == Completion::Kind::Words ? completion.words : completion.listArgs;
    for (const std::string& line : lines) {
        out << line << "\n";
    }
}

}  // namespace quarnel::cli
