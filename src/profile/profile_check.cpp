// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "profile/profile_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>

#include "form/utf8.h"
#include "params/param_catalogue.h"
#include "params/param_convert.h"
#include "params/phone_list.h"
#include "profile/profile_syntax.h"
#include "profile/profile_write.h"

namespace quarnel {

namespace {

// Header values and lines are kept in arrays indexed in the same order as kHeaderKeys.
constexpr size_t kHeaderCount = kHeaderKeys.size();
// Loops that stop below this index cover only the header keys before the checksum, which leaves
// the checksum out of the missing-key checks and out of its own input.
constexpr size_t kChecksumKey = static_cast<size_t>(HeaderKey::Checksum);

std::string Quoted(std::u16string_view value) {
    // The value is not escaped, so a quote inside it appears unchanged.
    return "\"" + EncodeUtf8(value) + "\"";
}

std::string Number(size_t n) {
    return std::to_string(n);
}

// The first character the tracker cannot store, or one the window's field cannot take.
std::optional<std::string> CharacterProblem(std::u16string_view value) {
    // Walks by code point: CodePointAt reports how many UTF-16 units it used, so a surrogate pair
    // is judged as one character and i moves past both units.
    for (size_t i = 0; i < value.size();) {
        size_t units = 0;
        const char32_t cp = CodePointAt(value, i, units);
        char code[16];
        // "é" (U+00E9) passes, while "€" is reported as U+20AC; the 16-byte buffer holds even the
        // widest result, "U+10FFFF".
        if (cp > 0xFF) {
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            return "holds " + EncodeUtf8(value.substr(i, units)) + " (" + code +
                   "), which the tracker cannot store: it takes the characters U+0000 to "
                   "U+00FF only";
        }
        // Rejects C0 controls, tab and newline included, and DEL; U+0080 to U+009F are not checked
        // here.
        if (cp < 0x20 || cp == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(cp));
            return std::string("holds a control character (") + code +
                   "), which the window's field cannot take";
        }
        i += units;
    }
    return std::nullopt;
}

std::optional<std::string> LengthProblem(std::u16string_view value, size_t limit,
                                         const char* what) {
    // Length is counted in UTF-16 units, so a 25-unit value against a limit of 20 gives "is 25
    // characters long; <what> 20".
    if (value.size() <= limit) {
        return std::nullopt;
    }
    return "is " + Number(value.size()) + " characters long; " + what + " " + Number(limit);
}

bool AllDigits(std::u16string_view s) {
    // An empty string counts as all digits, so an empty digits-only text value passes.
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::optional<std::string> CheckText(const ProfileKey& key, std::u16string_view value) {
    // Checks run in order and stop at the first failure: digits, then the keyboard limit, then the
    // size of one report.
    if (key.digitsOnly && !AllDigits(value)) {
        return std::string("takes digits only, as the window's field does");
    }
    const int limit = KeyboardLimit(key);
    // A KeyboardLimit of zero or less means the field has no keyboard limit, and that check is
    // skipped.
    if (limit > 0) {
        if (auto p = LengthProblem(value, static_cast<size_t>(limit),
                                   "the window's field takes at most")) {
            return p;
        }
    }
    return LengthProblem(value, kMaxTextBytes, "one report carries at most");
}

std::optional<std::string> CheckInteger(const ProfileKey& key, std::u16string_view value) {
    std::u16string_view digits = value;
    const bool negative = !digits.empty() && digits.front() == u'-';
    // A leading minus sign is dropped only for keys that are not digits-only; for digits-only keys
    // the "-" is left in place and then fails AllDigits.
    if (negative && !key.digitsOnly) {
        digits.remove_prefix(1);
    }
    // Catches an empty value and a bare "-", as well as any other character.
    if (digits.empty() || !AllDigits(digits)) {
        return std::string(key.digitsOnly ? "needs a whole number of digits only, as the "
                                            "window's field takes"
                                          : "needs a whole number");
    }
    const int limit = KeyboardLimit(key);
    if (limit > 0) {
        // The keyboard limit is measured on the whole value, including any minus sign.
        if (auto p = LengthProblem(value, static_cast<size_t>(limit),
                                   "the window's field takes at most")) {
            return p;
        }
    }
    // Accumulates in 64 bits and stops once the magnitude passes 2147483648, so a long run of
    // digits cannot overflow; the magnitude stays below about 2.2e10.
    int64_t magnitude = 0;
    for (const char16_t c : digits) {
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            break;
        }
    }
    // "-2147483648" gives a magnitude of 2147483648 and is accepted, while "2147483648" is
    // rejected at the range test.
    const int64_t number = negative ? -magnitude : magnitude;
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        return std::string("is beyond what the tracker stores (-2147483648 to 2147483647)");
    }
    return std::nullopt;
}

std::optional<std::string> CheckPhones(std::u16string_view value) {
    const std::string bytes = ToDeviceBytes(value);
    // The numbers as the window cuts the text: a trailing comma ends the last one.
    size_t numbers = bytes.empty() ? 0 : 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A comma adds a number only when more bytes follow it: "111,222," counts 2, "1,,2" counts
        // 3 and an empty value counts 0.
        numbers += bytes[i] == ',' && i + 1 < bytes.size();
    }
    // The count is checked before planning, so an over-long list is reported by its count.
    if (numbers > kPhoneEntries) {
        return "holds " + Number(numbers) + " numbers; the tracker keeps " + Number(kPhoneEntries) +
               " (the window would drop the rest)";
    }
    // The plan follows the window's own way of cutting and writing the list, so each problem found
    // here is one the window would hit.
    const PhoneListPlan plan = PlanPhoneList(bytes);
    if (plan.abandoned) {
        // The entry that stopped the plan is the one after the last planned write, numbered from
        // 1.
        const size_t number = plan.writes.size() + 1;
        // That entry starts one byte past the end of the last write, skipping its comma, or at 0
        // when nothing was written.
        const size_t start =
            plan.writes.empty() ? 0 : plan.writes.back().offset + plan.writes.back().length + 1;
        // The entry runs up to the comma that follows it.
        const size_t length = bytes.find(',', start) - start;
        return "number " + Number(number) + " is " + Number(length) +
               " characters long; one followed by a comma may have at most " +
               Number(kMaxCommaEntry) + " (the window would stop writing the list there)";
    }
    // Reached only when the plan ran to the end; an oversized entry can then only be the last one,
    // which has no comma after it.
    if (const EntryWrite* w = OversizedEntry(plan)) {
        return "the last number is " + Number(w->length) + " characters long; at most " +
               Number(kMaxEntryBytes) + " fit one report";
    }
    return std::nullopt;
}

template <size_t N>
bool OneOf(std::u16string_view value, const std::array<std::string_view, N>& names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) {
        return value.size() == n.size() && std::equal(n.begin(), n.end(), value.begin());
    });
}

void Add(std::vector<ProfileProblem>& problems, int line, std::string text) {
    problems.push_back({line, std::move(text)});
}

std::string Where(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "] " + std::string(key);
}

bool WellFormedChecksum(std::u16string_view text) {
    // A well-formed checksum is "crc32:" followed by exactly eight lowercase hex digits, 14 units
    // in all; uppercase digits make it ill-formed.
    constexpr std::u16string_view prefix = u"crc32:";
    if (text.size() != prefix.size() + 8 || text.substr(0, prefix.size()) != prefix) {
        return false;
    }
    return std::all_of(text.begin() + prefix.size(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

}  // namespace

std::string ValueProblemText(size_t key, std::u16string_view value, std::string_view problem) {
    // key is an index into ProfileKeys(), not a line number.
    const ProfileKey& k = ProfileKeys()[key];
    return Where(k.section, k.key) + " = " + FormatValue(value) + ": " + std::string(problem);
}

std::vector<ProfileProblem> ValueProblems(const Profile& profile) {
    std::vector<ProfileProblem> problems;
    for (size_t k = 0; k < ProfileKeys().size(); ++k) {
        if (auto p = CheckValue(ProfileKeys()[k], profile.values[k])) {
            problems.push_back({0, ValueProblemText(k, profile.values[k], *p)});
        }
    }
    return problems;
}

std::optional<std::string> CheckValue(const ProfileKey& key, std::u16string_view value) {
    switch (key.kind) {
        case ValueKind::Text:
        case ValueKind::Integer:
        case ValueKind::Phones:
            // Text, Integer and Phones values must first pass the character check, and only then
            // their own check.
            if (auto p = CharacterProblem(value)) {
                return p;
            }
            return key.kind == ValueKind::Text      ? CheckText(key, value)
                   : key.kind == ValueKind::Integer ? CheckInteger(key, value)
                                                    : CheckPhones(value);
        case ValueKind::Switch:
            if (OneOf(value, std::array{kOn, kOff})) {
                return std::nullopt;
            }
            return std::string("must be on or off");
        case ValueKind::Mode:
            // Mode also accepts kNoMode alongside the mode names.
            if (OneOf(value, kModeNames) || OneOf(value, std::array{kNoMode})) {
                return std::nullopt;
            }
            return std::string("must be off, light_sleep, deep_sleep, scheduled or none");
        case ValueKind::Transport:
            if (OneOf(value, std::array{kTransportTcp, kTransportUdp, kTransportUdpReply})) {
                return std::nullopt;
            }
            return std::string("must be tcp, udp or udp+reply");
    }
    // Reached only for a kind that the switch does not name; such a value passes.
    return std::nullopt;
}

CheckedProfile CheckProfile(std::string_view fileBytes, ChecksumRule rule) {
    CheckedProfile out;
    out.keyLines.assign(ProfileKeys().size(), 0);
    // An oversized file is rejected before parsing, with only this problem, no values, seal
    // Missing and an empty checksum.
    if (fileBytes.size() > kMaxProfileBytes) {
        Add(out.problems, 0, "the file is larger than 1 MiB, far more than any profile");
        return out;
    }
    ProfileSyntax syntax = ParseProfileSyntax(fileBytes);
    // Syntax problems come first; the final sort merges them with the rest by line.
    out.problems = std::move(syntax.problems);

    // Sections: the header's and the body's, each once.
    std::map<std::string, int> sectionLines;
    const auto known = [](const std::string& name) {
        return name == kHeaderSection || std::find(BodySections().begin(), BodySections().end(),
                                                   name) != BodySections().end();
    };
    for (const auto& s : syntax.sections) {
        if (!known(s.name)) {
            Add(out.problems, s.line, "unknown section [" + s.name + "]");
        } else if (auto [it, fresh] = sectionLines.emplace(s.name, s.line); !fresh) {
            Add(out.problems, s.line,
                "section [" + s.name + "] appears twice (first at line " +
                    std::to_string(it->second) + ")");
        }
    }

    // Entries: each known key once.
    std::array<std::u16string, kHeaderCount> header;
    // 0 marks a header key not yet seen, as keyLines does for body keys.
    std::array<int, kHeaderCount> headerLines{};
    // The header's end starts at its section line and grows with each header entry, so
    // SealProfileText can insert a checksum after the last one.
    out.headerEndLine = sectionLines.count(std::string(kHeaderSection)) != 0
                            ? sectionLines[std::string(kHeaderSection)]
                            : 0;
    for (auto& e : syntax.entries) {
        if (!known(e.section)) {
            // Entries under unknown sections are skipped, so each such section gives one problem
            // rather than one per key.
            continue;  // the section is reported already
        }
        int* line = nullptr;
        std::u16string* value = nullptr;
        if (e.section == kHeaderSection) {
            const auto it = std::find(kHeaderKeys.begin(), kHeaderKeys.end(), e.key);
            if (it != kHeaderKeys.end()) {
                const size_t k = static_cast<size_t>(it - kHeaderKeys.begin());
                line = &headerLines[k];
                value = &header[k];
            }
            // This runs for unknown header keys too, so they still move the header's end.
            out.headerEndLine = std::max(out.headerEndLine, e.line);
        } else if (const int k = FindProfileKey(e.section, e.key); k >= 0) {
            line = &out.keyLines[static_cast<size_t>(k)];
            value = &out.profile.values[static_cast<size_t>(k)];
        }
        // The first occurrence wins: a repeat is reported and its value is dropped.
        if (line == nullptr) {
            Add(out.problems, e.line, "unknown key " + Where(e.section, e.key));
        } else if (*line != 0) {
            Add(out.problems, e.line,
                Where(e.section, e.key) + " appears twice (first at line " + std::to_string(*line) +
                    ")");
        } else {
            *line = e.line;
            *value = std::move(e.value);
        }
    }

    // Missing sections and keys: a missing section is one problem, not one per key.
    const auto missing = [&](std::string_view section, std::string_view key) {
        // A key is reported missing only when its section exists; a missing section is reported
        // once, below.
        const auto it = sectionLines.find(std::string(section));
        if (it != sectionLines.end()) {
            Add(out.problems, it->second, "missing key " + Where(section, key));
        }
    };
    for (const std::string_view section : BodySections()) {
        if (sectionLines.count(std::string(section)) == 0) {
            Add(out.problems, 0, "missing section [" + std::string(section) + "]");
        }
    }
    if (sectionLines.count(std::string(kHeaderSection)) == 0) {
        Add(out.problems, 0, "missing section [" + std::string(kHeaderSection) + "]");
    }
    // The checksum's own absence is not a problem here; it shows up as SealState::Missing.
    for (size_t k = 0; k < kChecksumKey; ++k) {
        if (headerLines[k] == 0) {
            missing(kHeaderSection, kHeaderKeys[k]);
        }
    }

    // Values.
    const size_t format = static_cast<size_t>(HeaderKey::Format);
    // The format is checked only when it is present; its absence is reported as a missing key
    // above.
    if (headerLines[format] != 0 && header[format] != kProfileFormat) {
        Add(out.problems, headerLines[format],
            "[profile] format " + Quoted(header[format]) +
                " is not one this program reads (it reads format 1)");
    }
    for (size_t k = 0; k < ProfileKeys().size(); ++k) {
        const ProfileKey& key = ProfileKeys()[k];
        // Every body key is either missing or has its value checked against its field and the
        // tracker.
        if (out.keyLines[k] == 0) {
            missing(key.section, key.key);
        } else if (auto p = CheckValue(key, out.profile.values[k])) {
            Add(out.problems, out.keyLines[k], ValueProblemText(k, out.profile.values[k], *p));
        }
    }
    // The header values are copied even when problems were found; absent ones stay empty.
    out.profile.format = header[format];
    out.profile.readAt = header[static_cast<size_t>(HeaderKey::ReadAt)];
    out.profile.imei = header[static_cast<size_t>(HeaderKey::Imei)];
    out.profile.firmware = header[static_cast<size_t>(HeaderKey::Firmware)];

    // The checksum, over the keys that are there: a cut file then differs as well as
    // missing its last keys.
    std::vector<CanonicalEntry> present;
    // The checksum covers only the keys that are present, in key order rather than file order, so
    // moving lines about keeps it while dropping a key changes it.
    for (size_t k = 0; k < kChecksumKey; ++k) {
        if (headerLines[k] != 0) {
            present.push_back({kHeaderSection, kHeaderKeys[k], header[k]});
        }
    }
    for (size_t k = 0; k < ProfileKeys().size(); ++k) {
        if (out.keyLines[k] != 0) {
            present.push_back(
                {ProfileKeys()[k].section, ProfileKeys()[k].key, out.profile.values[k]});
        }
    }
    out.checksum = ChecksumOf(CanonicalText(present));
    out.checksumLine = headerLines[kChecksumKey];
    if (out.checksumLine != 0) {
        const std::u16string& recorded = header[kChecksumKey];
        // An ill-formed recorded checksum counts as Differs even if its text happened to match.
        const bool matches = WellFormedChecksum(recorded) && EncodeUtf8(recorded) == out.checksum;
        out.seal = matches ? SealState::Matches : SealState::Differs;
    }
    // With ChecksumRule::Ignore the seal is still worked out, but no problem is added.
    if (rule == ChecksumRule::Enforce) {
        if (out.seal == SealState::Missing) {
            const auto it = sectionLines.find(std::string(kHeaderSection));
            Add(out.problems, it == sectionLines.end() ? 0 : it->second,
                "[profile] has no checksum: the profile is not sealed");
        } else if (out.seal == SealState::Differs) {
            Add(out.problems, out.checksumLine,
                "[profile] checksum does not match the values: the file is damaged, or was "
                "edited after it was sealed");
        }
    }

    // A stable sort keeps problems on the same line in the order they were found; line-0 problems
    // come first.
    std::stable_sort(
        out.problems.begin(), out.problems.end(),
        [](const ProfileProblem& a, const ProfileProblem& b) { return a.line < b.line; });
    return out;
}

std::string SealProfileText(std::string_view fileBytes, const CheckedProfile& checked) {
    const std::string line = std::string(kHeaderKeys[kChecksumKey]) + " = " + checked.checksum;
    std::string out;
    // Room for the file plus one added line and its line ending.
    out.reserve(fileBytes.size() + line.size() + 2);
    int lineNo = 0;
    bool done = false;
    while (!fileBytes.empty()) {
        ++lineNo;
        const size_t end = fileBytes.find('\n');
        const std::string_view whole =
            fileBytes.substr(0, end == std::string_view::npos ? fileBytes.size() : end + 1);
        fileBytes.remove_prefix(whole.size());
        // The ending is kept apart so that a replaced or inserted line can reuse it.
        std::string_view ending = whole.ends_with("\r\n") ? "\r\n"
                                  : whole.ends_with("\n") ? "\n"
                                                          : "";
        // The recorded checksum line is replaced whole, keeping its original line ending.
        if (lineNo == checked.checksumLine) {
            // Line 1 may carry the byte-order mark; the checksum is never on it.
            out += line;
            out += ending;
            done = true;
            continue;
        }
        out += whole;
        // With no checksum line, one is added after the header's last line; if headerEndLine is 0,
        // or the file has fewer lines, nothing is added.
        if (!done && checked.checksumLine == 0 && lineNo == checked.headerEndLine) {
            // A header's last line at the end of the file without a newline gets "\n" first, so "x
            // = 1" becomes "x = 1\n" followed by the new line and "\n".
            if (ending.empty()) {
                ending = "\n";
                out += ending;
            }
            out += line;
            out += ending;
            done = true;
        }
    }
    return out;
}

}  // namespace quarnel
