// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The simulated tracker's state file: JSON, documented in docs/simulated-tracker.md.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "device/command_areas.h"
#include "os/files.h"
#include "sim/sim_fleet.h"
#include "sim/sim_items.h"
#include "sim/sim_state.h"

namespace quarnel::sim {

namespace {

using nlohmann::json;

// Carries a validation failure whose message begins with the JSON location, e.g. "items.x".
// FromText catches it next to nlohmann's own parse exceptions.
struct StateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Device text is one byte per character: the state file holds it as the characters
// U+0001-U+00FF, written in UTF-8.
std::vector<uint8_t> BytesFromUtf8(const std::string& text, const std::string& where) {
    // Accepts ASCII bytes as they are, and two-byte sequences led by 0xC2 or 0xC3 (U+0080 to
    // U+00FF). Every other lead byte is rejected.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            i += 1;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            out.push_back(static_cast<uint8_t>(((c & 0x03) << 6) | (text[i + 1] & 0x3F)));
            i += 2;
        } else {
            throw StateError(where + ": characters above U+00FF cannot be stored in the tracker");
        }
    }
    // Two-byte forms decode to 0x80 and up, so a zero can only come from a NUL character in the
    // input itself.
    if (std::find(out.begin(), out.end(), 0) != out.end()) {
        throw StateError(where + ": text holds a zero character");
    }
    return out;
}

// The inverse of BytesFromUtf8: a byte from 0x80 up becomes 0xC2 or 0xC3 plus a continuation byte,
// e.g. 0xE9 becomes C3 A9.
std::string Utf8FromBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// Rejects strings and numbers with a fraction, such as 1.5. Both bounds are inclusive.
int64_t Integer(const json& j, const std::string& where, int64_t lo, int64_t hi) {
    if (!j.is_number_integer()) {
        throw StateError(where + ": an integer is expected");
    }
    const auto v = j.get<int64_t>();
    if (v < lo || v > hi) {
        throw StateError(where + ": " + std::to_string(v) + " is out of range");
    }
    return v;
}

// Only looks for unexpected keys. Missing keys are left to the callers, which supply defaults
// through value().
void CheckKeys(const json& object, std::initializer_list<std::string_view> allowed,
               const std::string& where) {
    if (!object.is_object()) {
        throw StateError(where + ": an object is expected");
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
            throw StateError(where + ": unknown key \"" + it.key() + "\"");
        }
    }
}

// Appends four little-endian bytes. The uint32_t cast stores a negative value in two's complement:
// -1 gives FF FF FF FF and 0x12345678 gives 78 56 34 12.
void PutWord(std::vector<uint8_t>& out, int64_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(u >> shift));
    }
}

float FloatAt(const LogRecordBytes& r, size_t at) {
    const uint32_t bits = GetLe32(&r[at]);
    float f;
    // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A record is saved as a readable fix when that fix encodes back to the same bytes.
bool DecodeFix(const LogRecordBytes& r, LogFix& fix) {
    fix.tag = static_cast<int32_t>(GetLe32(&r[0]));
    // The record keeps the year as an offset from 2000 in one byte, so a byte of 14 reads as 2014.
    fix.year = 2000 + r[6];
    fix.month = r[7];
    fix.day = r[8];
    fix.hour = r[9];
    fix.minute = r[10];
    fix.second = r[11];
    fix.latitude = FloatAt(r, 12);
    fix.longitude = FloatAt(r, 16);
    fix.altitude = FloatAt(r, 20);
    fix.course = FloatAt(r, 24);
    fix.speed = FloatAt(r, 28);
    // JSON cannot hold NaN or infinity, so such a record falls back to the raw form.
    for (float f : {fix.latitude, fix.longitude, fix.altitude, fix.course, fix.speed}) {
        if (!std::isfinite(f)) {
            return false;
        }
    }
    // Any byte the fix fields do not capture (bytes 4 and 5 are never read) makes this comparison
    // fail, and the record is kept raw.
    return EncodeLogRecord(fix) == r;
}

std::string Hex(const uint8_t* data, size_t n) {
    std::string out;
    // Two hexadecimal digits per byte plus snprintf's terminator.
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", data[i]);
        out += buf;
    }
    return out;
}

LogRecordBytes RecordFromJson(const json& j, const std::string& where) {
    // The raw form must stand alone; any other key alongside "raw" is rejected.
    if (j.contains("raw")) {
        CheckKeys(j, {"raw"}, where);
        // A "raw" that is not a string becomes empty, so it fails with the same message as a wrong
        // length.
        const std::string hex = j["raw"].is_string() ? j["raw"].get<std::string>() : "";
        if (hex.size() != 2 * kLogRecordSize ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            throw StateError(where + ": \"raw\" must be 64 hexadecimal digits");
        }
        LogRecordBytes r{};
        for (size_t i = 0; i < kLogRecordSize; ++i) {
            // Each pair of digits becomes one byte. stoi cannot throw here because every character
            // was checked to be hexadecimal.
            r[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        }
        return r;
    }
    CheckKeys(j, {"tag", "time", "latitude", "longitude", "altitude", "course", "speed"}, where);
    LogFix fix;
    fix.tag = static_cast<int32_t>(
        Integer(j.value("tag", json(1)), where + ".tag", INT32_MIN, INT32_MAX));
    // A missing "time" becomes "", which the sscanf below rejects, so a readable record must
    // always give its time.
    const std::string time = j.value("time", std::string());
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c catches anything after the seconds: that makes 7 conversions, and only
    // exactly 6 passes. Each field must fit one byte, and the year's offset from 2000 as well
    // (2000 to 2255). There is no calendar check: month 0 is accepted.
    if (std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6 ||
        y < 2000 || y > 2255 || mo < 0 || mo > 255 || d < 0 || d > 255 || h < 0 || h > 255 ||
        mi < 0 || mi > 255 || s < 0 || s > 255) {
        throw StateError(where + ".time: \"YYYY-MM-DD hh:mm:ss\" from 2000 on is expected");
    }
    fix.year = y;
    fix.month = mo;
    fix.day = d;
    fix.hour = h;
    fix.minute = mi;
    fix.second = s;
    auto number = [&](const char* key) {
        // A missing number defaults to 0. The temporary that value() returns lives on through the
        // const reference.
        const json& v = j.value(key, json(0.0));
        if (!v.is_number()) {
            throw StateError(where + "." + key + ": a number is expected");
        }
        // Narrowed to float, as the record stores it, so a saved value may differ from the loaded
        // text in its last digits.
        return v.get<float>();
    };
    fix.latitude = number("latitude");
    fix.longitude = number("longitude");
    fix.altitude = number("altitude");
    fix.course = number("course");
    fix.speed = number("speed");
    return EncodeLogRecord(fix);
}

json RecordToJson(const LogRecordBytes& r) {
    LogFix fix;
    if (!DecodeFix(r, fix)) {
        return {{"raw", Hex(r.data(), r.size())}};
    }
    char time[32];
    // The fields can reach 255 and so print as three digits; the 32-byte buffer still has room.
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", fix.year, fix.month, fix.day,
                  fix.hour, fix.minute, fix.second);
    return {{"tag", fix.tag},           {"time", time},
            {"latitude", fix.latitude}, {"longitude", fix.longitude},
            {"altitude", fix.altitude}, {"course", fix.course},
            {"speed", fix.speed}};
}

// One table serves both directions, so loading and saving use the same names.
constexpr std::pair<FaultKind, std::string_view> kFaultNames[] = {
    {FaultKind::NoReply, "no_reply"},
    {FaultKind::LateReply, "late_reply"},
    {FaultKind::StaleReplies, "stale_replies"},
    {FaultKind::WrongSequence, "wrong_sequence"},
    {FaultKind::ShortReport, "short_report"},
    {FaultKind::Garbage, "garbage"},
    {FaultKind::WriteNotAccepted, "write_not_accepted"},
};

SimFaults FaultsFromJson(const json& j) {
    CheckKeys(j, {"log_not_ready", "unplug_after", "replug_after_ms", "rules"}, "faults");
    SimFaults f;
    // The defaults here match SimFaults' own, so an empty "faults" object gives the same result as
    // leaving it out.
    f.logNotReadyCount =
        Integer(j.value("log_not_ready", json(0)), "faults.log_not_ready", -1, INT64_MAX);
    f.unplugAfter =
        Integer(j.value("unplug_after", json(-1)), "faults.unplug_after", -1, INT64_MAX);
    // replug_after_ms may be at most one day, 86,400,000 ms.
    f.replugAfterMs = Integer(j.value("replug_after_ms", json(-1)), "faults.replug_after_ms", -1,
                              24 * 3600 * 1000);
    const json rules = j.value("rules", json::array());
    if (!rules.is_array()) {
        throw StateError("faults.rules: a list is expected");
    }
    for (size_t i = 0; i < rules.size(); ++i) {
        const std::string where = "faults.rules[" + std::to_string(i) + "]";
        const json& r = rules[i];
        CheckKeys(r, {"kind", "group", "op", "from", "count", "delay_ms", "reports", "length"},
                  where);
        FaultRule rule;
        const std::string kind = r.value("kind", std::string());
        bool known = false;
        // The names are distinct, so at most one entry matches even though the loop does not stop
        // early.
        for (const auto& [k, name] : kFaultNames) {
            if (name == kind) {
                rule.kind = k;
                known = true;
            }
        }
        if (!known) {
            throw StateError(where + ".kind: unknown fault \"" + kind + "\"");
        }
        rule.group =
            static_cast<int>(Integer(r.value("group", json(-1)), where + ".group", -1, 255));
        rule.op = static_cast<int>(Integer(r.value("op", json(-1)), where + ".op", -1, 255));
        rule.from =
            static_cast<uint64_t>(Integer(r.value("from", json(1)), where + ".from", 1, INT64_MAX));
        // Without "count" the rule keeps the unlimited maximum. A count of 0 is accepted.
        if (r.contains("count")) {
            rule.count = static_cast<uint64_t>(Integer(r["count"], where + ".count", 0, INT64_MAX));
        }
        rule.delayMs = static_cast<uint32_t>(
            Integer(r.value("delay_ms", json(0)), where + ".delay_ms", 0, UINT32_MAX));
        rule.reports =
            static_cast<uint32_t>(Integer(r.value("reports", json(1)), where + ".reports", 0, 64));
        rule.length =
            static_cast<uint32_t>(Integer(r.value("length", json(2)), where + ".length", 0, 65));
        f.rules.push_back(rule);
    }
    return f;
}

json FaultsToJson(const SimFaults& f) {
    json rules = json::array();
    for (const FaultRule& rule : f.rules) {
        json r;
        for (const auto& [k, name] : kFaultNames) {
            if (k == rule.kind) {
                r["kind"] = name;
            }
        }
        r["group"] = rule.group;
        r["op"] = rule.op;
        r["from"] = rule.from;
        // The unlimited count is left out so that loading restores it through the default.
        if (rule.count != std::numeric_limits<uint64_t>::max()) {
            r["count"] = rule.count;
        }
        r["delay_ms"] = rule.delayMs;
        r["reports"] = rule.reports;
        r["length"] = rule.length;
        rules.push_back(r);
    }
    json out = {
        {"log_not_ready", f.logNotReadyCount}, {"unplug_after", f.unplugAfter}, {"rules", rules}};
    // -1 is what loading assumes when the key is absent, so only a set value is written.
    if (f.replugAfterMs >= 0) {
        out["replug_after_ms"] = f.replugAfterMs;
    }
    return out;
}

SimState StateFromJson(const json& root) {
    CheckKeys(root, {"items", "phone_lists", "log", "erase_duration_ms", "faults"}, "state");
    // Starting from FactoryState means every item or list the file leaves out keeps its factory
    // value.
    SimState s = FactoryState();
    if (root.contains("items")) {
        const json& items = root["items"];
        if (!items.is_object()) {
            throw StateError("items: an object is expected");
        }
        for (auto it = items.begin(); it != items.end(); ++it) {
            const std::string where = "items." + it.key();
            const SimItem* item = nullptr;
            // A linear search of the item table by name; an unknown name is rejected.
            for (const SimItem& candidate : SimItems()) {
                if (candidate.name == it.key()) {
                    item = &candidate;
                }
            }
            if (item == nullptr) {
                throw StateError(where + ": no such item");
            }
            std::vector<uint8_t> value;
            const json& v = it.value();
            switch (item->kind) {
                case SimItemKind::Text:
                    if (!v.is_string()) {
                        throw StateError(where + ": a text is expected");
                    }
                    value = BytesFromUtf8(v.get<std::string>(), where);
                    // The limit counts bytes after decoding, so "é" counts as one.
                    if (value.size() > kMaxStoredText) {
                        throw StateError(where + ": longer than a reply can carry (" +
                                         std::to_string(kMaxStoredText) + " bytes)");
                    }
                    break;
                case SimItemKind::Transport:
                    // A one-character string is stored as its code, e.g. "A" gives 65. A two-byte
                    // UTF-8 character has size 2, so it goes to Integer and is rejected there.
                    if (v.is_string() && v.get<std::string>().size() == 1) {
                        PutWord(value, static_cast<uint8_t>(v.get<std::string>()[0]));
                    } else {
                        PutWord(value, Integer(v, where, 0, UINT32_MAX));
                    }
                    break;
                case SimItemKind::Words: {
                    // A bare value is wrapped as a one-element list, so a one-word item can be
                    // written as a plain number. The count must match item->words exactly.
                    const json list = v.is_array() ? v : json::array({v});
                    if (list.size() != item->words) {
                        throw StateError(where + ": " + std::to_string(item->words) +
                                         " numbers expected");
                    }
                    for (const json& w : list) {
                        // The range takes both spellings of a word: -1 and 4294967295 both give FF
                        // FF FF FF.
                        PutWord(value, Integer(w, where, INT32_MIN, UINT32_MAX));
                    }
                    break;
                }
            }
            s.items[{item->group, item->index}] = value;
        }
    }
    if (root.contains("phone_lists")) {
        const json& lists = root["phone_lists"];
        CheckKeys(lists, {"scu", "sos", "sms"}, "phone_lists");
        for (size_t k = 0; k < 3; ++k) {
            const std::string name(kPhoneListNames[k]);
            // A list left out keeps its factory entries.
            if (!lists.contains(name)) {
                continue;
            }
            const json& entries = lists[name];
            if (!entries.is_array() || entries.size() > kPhoneEntries) {
                throw StateError("phone_lists." + name +
                                 ": a list of at most 10 texts is expected");
            }
            // A list that is present clears all ten entries first, so a list of three leaves
            // entries 3 to 9 empty.
            s.phoneLists[k] = {};
            for (size_t e = 0; e < entries.size(); ++e) {
                const std::string where = "phone_lists." + name + "[" + std::to_string(e) + "]";
                if (!entries[e].is_string()) {
                    throw StateError(where + ": a text is expected");
                }
                const std::vector<uint8_t> bytes =
                    BytesFromUtf8(entries[e].get<std::string>(), where);
                if (bytes.size() > kMaxStoredText) {
                    throw StateError(where + ": longer than a reply can carry (" +
                                     std::to_string(kMaxStoredText) + " bytes)");
                }
                s.phoneLists[k][e].assign(bytes.begin(), bytes.end());
            }
        }
    }
    if (root.contains("log")) {
        const json& log = root["log"];
        if (!log.is_array()) {
            throw StateError("log: a list is expected");
        }
        for (size_t i = 0; i < log.size(); ++i) {
            // Records are appended in file order to the log FactoryState starts with.
            s.log.push_back(RecordFromJson(log[i], "log[" + std::to_string(i) + "]"));
        }
    }
    s.eraseDurationMs = static_cast<uint32_t>(
        Integer(root.value("erase_duration_ms", json(0)), "erase_duration_ms", 0, 600000));
    if (root.contains("faults")) {
        s.faults = FaultsFromJson(root["faults"]);
    }
    return s;
}

json StateToJson(const SimState& s) {
    json items = json::object();
    // Only items the table knows are written; any other key in s.items is not saved.
    for (const SimItem& item : SimItems()) {
        auto found = s.items.find({item.group, item.index});
        if (found == s.items.end()) {
            continue;
        }
        const std::vector<uint8_t>& value = found->second;
        if (item.kind == SimItemKind::Text) {
            items[std::string(item.name)] = Utf8FromBytes(value);
            continue;
        }
        json words = json::array();
        // Reads whole 4-byte words; leftover bytes at the end are skipped.
        for (size_t w = 0; w + 4 <= value.size(); w += 4) {
            // The signed cast saves FF FF FF FF as -1, which loading accepts because its lower
            // bound is INT32_MIN.
            words.push_back(static_cast<int32_t>(GetLe32(&value[w])));
        }
        // A printable ASCII code (0x20 to 0x7E) is saved as a one-character string, mirroring the
        // load path. Any other code is saved as a number.
        if (item.kind == SimItemKind::Transport && words.size() == 1) {
            const int32_t code = words[0].get<int32_t>();
            items[std::string(item.name)] = code >= 0x20 && code < 0x7F
                                                ? json(std::string(1, static_cast<char>(code)))
                                                : json(code);
        } else {
            // A one-word item is saved as a bare number, anything else as a list.
            items[std::string(item.name)] = item.words == 1 && words.size() == 1 ? words[0] : words;
        }
    }
    json lists = json::object();
    for (size_t k = 0; k < 3; ++k) {
        json entries = json::array();
        // All ten entries are written, empty ones as "".
        for (const std::string& e : s.phoneLists[k]) {
            entries.push_back(Utf8FromBytes({e.begin(), e.end()}));
        }
        lists[std::string(kPhoneListNames[k])] = entries;
    }
    json log = json::array();
    for (const LogRecordBytes& r : s.log) {
        log.push_back(RecordToJson(r));
    }
    return {{"items", items},
            {"phone_lists", lists},
            {"log", log},
            {"erase_duration_ms", s.eraseDurationMs},
            {"faults", FaultsToJson(s.faults)}};
}

std::vector<PlugSpan> SpansFromJson(const json& j, const std::string& where) {
    if (!j.is_array()) {
        throw StateError(where + ": a list is expected");
    }
    std::vector<PlugSpan> spans;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        CheckKeys(j[i], {"at_ms", "until_ms"}, at);
        PlugSpan span;
        // A missing at_ms means the span starts at time 0.
        span.atMs = static_cast<uint64_t>(
            Integer(j[i].value("at_ms", json(0)), at + ".at_ms", 0, INT64_MAX));
        if (j[i].contains("until_ms")) {
            span.untilMs =
                static_cast<uint64_t>(Integer(j[i]["until_ms"], at + ".until_ms", 0, INT64_MAX));
            // until_ms must be strictly later than at_ms, so a span of zero length is rejected.
            if (*span.untilMs <= span.atMs) {
                throw StateError(at + ": until_ms must come after at_ms");
            }
        }
        // Each span must start at or after the end of the one before it. [{0, 1000}, {1000}]
        // passes, because 1000 is not below 1000. After an open-ended span no further span is
        // allowed.
        if (!spans.empty() && (!spans.back().untilMs || span.atMs < *spans.back().untilMs)) {
            throw StateError(at + ": begins before the span before it ends");
        }
        spans.push_back(span);
    }
    return spans;
}

FleetSetup FleetFromJson(const json& root) {
    // At the top level only "trackers" is allowed.
    CheckKeys(root, {"trackers"}, "fleet");
    const json& list = root["trackers"];
    if (!list.is_array() || list.empty() || list.size() > kMaxFleetTrackers) {
        throw StateError("trackers: a list of 1 to " + std::to_string(kMaxFleetTrackers) +
                         " trackers is expected");
    }
    FleetSetup fleet;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "trackers[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            throw StateError(where + ": an object is expected");
        }
        // A copy, so that "path" and "plugged" can be erased before StateFromJson, which would
        // otherwise reject them as unknown keys.
        json state = list[i];
        FleetTracker t;
        // Without "path" a tracker gets the path of its position, e.g. "sim/tracker2" for the
        // third.
        t.path = FleetPath(i);
        if (state.contains("path")) {
            if (!state["path"].is_string() || state["path"].get<std::string>().empty()) {
                throw StateError(where + ".path: a text is expected");
            }
            t.path = state["path"].get<std::string>();
            state.erase("path");
        }
        if (state.contains("plugged")) {
            t.plugged = SpansFromJson(state["plugged"], where + ".plugged");
            state.erase("plugged");
        }
        try {
            t.state = StateFromJson(state);
        } catch (const StateError& e) {
            // The tracker's position is put in front of the message, e.g. "trackers[2]: items.x:
            // no such item".
            throw StateError(where + ": " + e.what());
        }
        // A path given twice is rejected, including a given path that equals another tracker's
        // default one.
        for (const FleetTracker& other : fleet.trackers) {
            if (other.path == t.path) {
                throw StateError(where + ".path: \"" + t.path + "\" is taken twice");
            }
        }
        fleet.trackers.push_back(std::move(t));
    }
    return fleet;
}

json FleetToJson(const FleetSetup& fleet) {
    json list = json::array();
    for (const FleetTracker& t : fleet.trackers) {
        json entry = StateToJson(t.state);
        // The path is always written, even when it is the default.
        entry["path"] = t.path;
        // Spans are written only when present; a tracker without them loads back as plugged in
        // from the start.
        if (!t.plugged.empty()) {
            json spans = json::array();
            for (const PlugSpan& span : t.plugged) {
                json s = {{"at_ms", span.atMs}};
                if (span.untilMs) {
                    s["until_ms"] = *span.untilMs;
                }
                spans.push_back(s);
            }
            entry["plugged"] = spans;
        }
        list.push_back(entry);
    }
    return {{"trackers", list}};
}

bool ReadText(const std::filesystem::path& path, std::string& text, std::string& error) {
    // Binary mode keeps the bytes exactly as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = os::Utf8FromPath(path) + ": cannot be opened";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The state holds a configuration (passwords) and a log (where a tracker has been): a
// private file, replaced whole.
bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    if (!os::WritePrivateFile(path, text)) {
        // The message takes errno as it stands after the failed write.
        error = os::Utf8FromPath(path) +
                ": cannot be written: " + std::generic_category().message(errno);
        return false;
    }
    return true;
}

// Runs `parse` on the JSON of `text`; a failure's reason goes to `error`.
template <typename Parse>
bool FromText(std::string_view text, std::string& error, Parse parse) {
    try {
        // The target is only assigned inside `parse`, after the whole document has passed, so on
        // any exception it keeps its old value.
        parse(json::parse(text));
        return true;
    } catch (const json::exception& e) {
        error = e.what();
    } catch (const StateError& e) {
        error = e.what();
    }
    return false;
}

// Reads `path` and parses it with `parse`; a failure's reason names the file.
template <typename Parsed, typename Parse>
bool LoadText(const std::filesystem::path& path, Parsed& out, std::string& error, Parse parse) {
    std::string text;
    if (!ReadText(path, text, error)) {
        return false;
    }
    if (!parse(text, out, error)) {
        // The file's name is put in front of the parser's message.
        error = os::Utf8FromPath(path) + ": " + error;
        return false;
    }
    return true;
}

}  // namespace

bool ParseSimState(std::string_view text, SimState& state, std::string& error) {
    return FromText(text, error, [&](const json& root) { state = StateFromJson(root); });
}

std::string SimStateText(const SimState& state) {
    return StateToJson(state).dump(2) + "\n";
}

bool LoadSimState(const std::filesystem::path& path, SimState& state, std::string& error) {
    // ParseSimState itself serves as the parse step.
    return LoadText(path, state, error, ParseSimState);
}

bool SaveSimState(const std::filesystem::path& path, const SimState& state, std::string& error) {
    return WriteText(path, SimStateText(state), error);
}

bool ParseSimFleet(std::string_view text, FleetSetup& fleet, std::string& error) {
    return FromText(text, error, [&](const json& root) {
        // An object with "trackers" is a fleet. Anything else is read as one tracker's state; a
        // root that is not an object is rejected there as "state: an object is expected".
        if (root.is_object() && root.contains("trackers")) {
            fleet = FleetFromJson(root);
            return;
        }
        FleetSetup one;
        // The single tracker sits at FleetPath(0) with no spans, so it is plugged in from the
        // start.
        one.trackers.push_back(FleetTracker{FleetPath(0), StateFromJson(root), {}});
        // The flag makes SimFleetText save the fleet again as one tracker's state.
        one.singleTracker = true;
        fleet = std::move(one);
    });
}

std::string SimFleetText(const FleetSetup& fleet) {
    // The single form is written only while the flag is set and there is still exactly one
    // tracker; otherwise the list form is used.
    if (fleet.singleTracker && fleet.trackers.size() == 1) {
        return SimStateText(fleet.trackers.front().state);
    }
    // Indented by two spaces, with a final newline.
    return FleetToJson(fleet).dump(2) + "\n";
}

bool LoadSimFleet(const std::filesystem::path& path, FleetSetup& fleet, std::string& error) {
    return LoadText(path, fleet, error, ParseSimFleet);
}

bool SaveSimFleet(const std::filesystem::path& path, const FleetSetup& fleet, std::string& error) {
    return WriteText(path, SimFleetText(fleet), error);
}

}  // namespace quarnel::sim
