// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sim/sim_tracker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "device/command_areas.h"
#include "device/hid_backend.h"
#include "firmware/md5.h"
#include "sim/sim_items.h"

namespace quarnel::sim {

namespace {

// Number of sent replies kept for the StaleReplies fault; adding a seventeenth drops the oldest.
constexpr size_t kReplyHistory = 16;
constexpr size_t kMaxReplyData = kMaxStoredText;

// Builds a reply report of kReportSize bytes: byte 0 stays zero, byte 1 holds the sequence, byte 2
// the data length, and the data starts at byte 3. Data longer than kMaxReplyData is silently cut.
// For example, seq 5 with data {7} gives r[1]=5, r[2]=1, r[3]=7.
std::vector<uint8_t> Report(uint8_t seq, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> r(kReportSize, 0);
    const size_t n = std::min(data.size(), kMaxReplyData);
    r[1] = seq;
    r[2] = static_cast<uint8_t>(n);
    std::copy_n(data.begin(), n, r.begin() + 3);
    return r;
}

// The signed value travels as its 32-bit pattern, so -1 becomes four 0xFF bytes.
std::vector<uint8_t> Le32(int32_t value) {
    std::vector<uint8_t> out(4);
    PutLe32(out.data(), static_cast<uint32_t>(value));
    return out;
}

// Text bytes of a body up to its first zero.
std::string TextOf(const uint8_t* body, size_t n) {
    // With no zero in the first n bytes the whole range is taken; n of 0 gives an empty string.
    const auto* end = std::find(body, body + n, uint8_t{0});
    return std::string(body, end);
}

// A negative group or op in a rule matches anything. A rule {group -1, op 3} selects every command
// whose op is 3.
bool Matches(const FaultRule& rule, int group, int op) {
    return (rule.group < 0 || rule.group == group) && (rule.op < 0 || rule.op == op);
}

}  // namespace

// Goes through SetState so that the per-rule counters get sized to the rules, just as when the
// state is replaced later.
SimTracker::SimTracker(SimState state) {
    SetState(std::move(state));
}

SimState SimTracker::State() {
    std::lock_guard l(m_mutex);
    return m_state;
}

// Gives each fault rule a fresh counter, so rule windows count from the next command. Firmware
// status, counters, notes and transcript are left as they are.
void SimTracker::SetState(SimState state) {
    std::lock_guard l(m_mutex);
    m_state = std::move(state);
    m_ruleMatches.assign(m_state.faults.rules.size(), 0);
    m_notReadyAnswered = 0;
    m_logCursor = 0;
    m_unplugged = false;
}

// Like SetState for the fault side, but it keeps the log cursor, so a log download in progress
// carries on.
void SimTracker::SetFaults(SimFaults faults) {
    std::lock_guard l(m_mutex);
    m_state.faults = std::move(faults);
    m_ruleMatches.assign(m_state.faults.rules.size(), 0);
    m_notReadyAnswered = 0;
    m_unplugged = false;
}

FirmwareStatus SimTracker::Firmware() {
    std::lock_guard l(m_mutex);
    return m_firmware;
}

uint32_t SimTracker::ClosingWrites() {
    std::lock_guard l(m_mutex);
    return m_closingWrites;
}

uint32_t SimTracker::FactoryResets() {
    std::lock_guard l(m_mutex);
    return m_factoryResets;
}

uint64_t SimTracker::CommandsTaken() {
    std::lock_guard l(m_mutex);
    return m_commandsTaken;
}

std::vector<std::string> SimTracker::ProtocolNotes() {
    std::lock_guard l(m_mutex);
    return m_notes;
}

std::vector<TranscriptEntry> SimTracker::Transcript() {
    std::lock_guard l(m_mutex);
    return m_transcript;
}

void SimTracker::ClearTranscript() {
    std::lock_guard l(m_mutex);
    m_transcript.clear();
}

void SimTracker::SetTranscriptSink(std::function<void(const TranscriptEntry&)> sink) {
    std::lock_guard l(m_mutex);
    m_sink = std::move(sink);
}

// Runs with m_mutex already held by Take or Answer. After 1000 notes, further ones are dropped.
void SimTracker::Note(std::string note) {
    if (m_notes.size() < 1000) {
        m_notes.push_back(std::move(note));
    }
}

SimTracker::Outcome SimTracker::Take(const uint8_t* report, size_t n, uint64_t nowUs) {
    std::lock_guard l(m_mutex);
    Outcome outcome;

    // Zero padding makes a short report read as zeros past its n bytes instead of reading past the
    // caller's buffer.
    uint8_t command[kReportSize] = {};
    std::memcpy(command, report, std::min<size_t>(n, kReportSize));
    const uint8_t* payload = command + 3;
    const int op = payload[payload::kOp];
    const int group = payload[payload::kGroup];

    // Which fault rules select this command.
    std::vector<const FaultRule*> active;
    for (size_t i = 0; i < m_state.faults.rules.size(); ++i) {
        const FaultRule& rule = m_state.faults.rules[i];
        if (!Matches(rule, group, op)) {
            continue;
        }
        // Every matching rule's counter advances, even outside its window. Counting starts at 1,
        // and the rule is active for matches from through from+count-1. With from 2 and count 3,
        // the 2nd, 3rd and 4th matches are active.
        const uint64_t nth = ++m_ruleMatches[i];
        if (nth >= rule.from && nth - rule.from < rule.count) {
            active.push_back(&rule);
        }
    }
    // Returns the first active rule of a kind, so when two rules of one kind are active, the
    // earlier rule's parameters win.
    auto has = [&](FaultKind kind) -> const FaultRule* {
        for (const FaultRule* rule : active) {
            if (rule->kind == kind) {
                return rule;
            }
        }
        return nullptr;
    };

    // Returns before the command is recorded, answered or counted. The device state stays
    // untouched and the unplug check is skipped.
    if (has(FaultKind::WriteNotAccepted)) {
        outcome.accepted = false;
        return outcome;
    }

    auto record = [&](char direction, std::vector<uint8_t> bytes, uint64_t timeUs) {
        m_transcript.push_back({direction, std::move(bytes), timeUs});
        if (m_sink) {
            m_sink(m_transcript.back());
        }
    };
    // The command is recorded before it is answered, so the transcript keeps host-then-tracker
    // order even for a bad report.
    record('>', std::vector<uint8_t>(report, report + std::min<size_t>(n, kReportSize)), nowUs);
    // A malformed report only leaves a note; it is still answered.
    if (n != kReportSize || command[2] != kPayloadOnWire) {
        Note("command report of " + std::to_string(n) + " bytes with size byte " +
             std::to_string(command[2]));
    }

    // Only the low seven bits are the sequence; the reply echoes them with the top bit clear.
    const uint8_t seq = command[1] & 0x7F;
    uint32_t answerDelayMs = 0;
    // Answer can raise answerDelayMs, which an erase poll does while the erase is still running.
    const std::vector<uint8_t> data = Answer(payload, nowUs, answerDelayMs);
    ++m_commandsTaken;

    if (const FaultRule* rule = has(FaultKind::Garbage)) {
        for (uint32_t i = 0; i < rule->reports; ++i) {
            std::vector<uint8_t> junk(kReportSize);
            for (auto& b : junk) {
                // The generator state survives between commands, so each garbage report differs
                // from the last, and a run repeats exactly from the fixed seed.
                m_random = m_random * 1103515245u + 12345u;
                b = static_cast<uint8_t>(m_random >> 16);
            }
            // Adds an offset of 1 to 126 modulo 128, so a junk sequence never equals seq. For seq
            // 127 with junk[1]%126 of 0, the result is 128&0x7F = 0.
            junk[1] = static_cast<uint8_t>((seq + 1 + (junk[1] % 126)) & 0x7F);
            outcome.reports.push_back({std::move(junk), 0});
        }
    }
    // Replays the last `reports` replies oldest first, with no extra delay, ahead of the real
    // reply. It gives fewer when the history is shorter.
    if (const FaultRule* rule = has(FaultKind::StaleReplies)) {
        const size_t count = std::min<size_t>(rule->reports, m_sentReplies.size());
        for (size_t i = m_sentReplies.size() - count; i < m_sentReplies.size(); ++i) {
            outcome.reports.push_back({m_sentReplies[i], 0});
        }
    }

    std::vector<uint8_t> reply = Report(seq, data);
    if (has(FaultKind::WrongSequence)) {
        reply[1] = static_cast<uint8_t>((seq + 1) & 0x7F);
    }
    if (const FaultRule* rule = has(FaultKind::ShortReport)) {
        // A length of 0 empties the report; a length above kReportSize leaves it whole.
        reply.resize(std::min<size_t>(rule->length, kReportSize));
    }
    // Only the real reply gets a delay; garbage and stale reports carry 0.
    uint32_t delayMs = answerDelayMs;
    if (const FaultRule* rule = has(FaultKind::LateReply)) {
        delayMs += rule->delayMs;
    }
    // Under NoReply the command has still been answered and its effects applied. The unsent reply
    // also stays out of the history, so StaleReplies never replays it.
    if (!has(FaultKind::NoReply)) {
        m_sentReplies.push_back(reply);
        if (m_sentReplies.size() > kReplyHistory) {
            m_sentReplies.erase(m_sentReplies.begin());
        }
        outcome.reports.push_back({std::move(reply), delayMs});
    }

    // Each emitted report is recorded at the time it is due to be sent.
    for (const Emission& e : outcome.reports) {
        record('<', e.report, nowUs + uint64_t{e.delayMs} * 1000);
    }
    // Once: a tracker plugged in again serves on.
    if (!m_unplugged && m_state.faults.unplugAfter >= 0 &&
        m_commandsTaken >= static_cast<uint64_t>(m_state.faults.unplugAfter)) {
        // m_commandsTaken is never reset, so unplugAfter counts answered commands since
        // construction. m_unplugged is cleared only by SetState or SetFaults. With unplugAfter 3,
        // the third answered command unplugs.
        m_unplugged = true;
        outcome.unplugged = true;
        outcome.replugAfterMs = m_state.faults.replugAfterMs;
    }
    return outcome;
}

// Dispatches on group. Groups 0 to 2 hold configuration items, with the three phone lists in group
// 2. Group 3 is the GPS log, group 4 the log erase, and groups 5 to 7 the firmware start, blocks
// and end. The returned bytes become the reply data; empty means a reply without data.
std::vector<uint8_t> SimTracker::Answer(const uint8_t* p, uint64_t nowUs, uint32_t& delayMs) {
    const int op = p[payload::kOp];
    const int len = p[payload::kLen];
    const int group = p[payload::kGroup];
    const uint32_t index = GetLe32(p + payload::kIndex);
    const uint8_t* body = p + payload::kBody;
    const std::string what = "op " + std::to_string(op) + " group " + std::to_string(group) +
                             " index " + std::to_string(index);

    // Configuration commands are expected with part 0; any other part is only noted.
    if (group <= 2 && p[payload::kPart] != 0) {
        Note(what + ": part " + std::to_string(p[payload::kPart]));
    }

    // Configuration items and phone lists.
    if (group == 2 && index >= kFirstPhoneListIndex && index < kFirstPhoneListIndex + 3) {
        // The entry number is the first four body bytes. A phone-list command that is neither get
        // nor set falls through to the item handling below.
        auto& list = m_state.phoneLists[index - kFirstPhoneListIndex];
        const uint32_t entry = GetLe32(body);
        if (entry >= kPhoneEntries) {
            Note(what + ": entry " + std::to_string(entry));
            return {};
        }
        if (op == OP_GET) {
            if (len != 12) {
                Note(what + ": list read with len " + std::to_string(len));
            }
            std::vector<uint8_t> out(list[entry].begin(), list[entry].end());
            // The trailing zero ends the text for the host.
            out.push_back(0);
            return out;
        }
        if (op == OP_SET) {
            // The text follows the 4-byte entry number and is len-12 bytes long, cut at its first
            // zero. For example, len 20 takes eight bytes from body+4.
            if (len < 12 || len - 12 > static_cast<int>(payload::kBodySize) - 4) {
                Note(what + ": list write with len " + std::to_string(len));
                return {};
            }
            list[entry] = TextOf(body + 4, static_cast<size_t>(len - 12));
            return {};
        }
    }
    // Only a len of 8 counts as a closing write; any other len goes on to the item lookup.
    if (group == 0 && op == OP_SET && index == kClosingWriteIndex && len == 8) {
        ++m_closingWrites;
        return {};
    }
    // Any len triggers the reset. The log, firmware status and faults are left alone.
    if (group == 0 && op == OP_SET && index == kFactoryDefaultIndex) {
        ++m_factoryResets;
        // The IMEI and the firmware version say which tracker this is and what it runs:
        // they are not configuration, and stay.
        SimState factory = FactoryState();
        for (const auto& identity : {std::pair{0, 0}, std::pair{0, 8}}) {
            // operator[] stores an empty value for an identity item the tracker never had.
            factory.items[identity] = m_state.items[identity];
        }
        m_state.items = factory.items;
        m_state.phoneLists = factory.phoneLists;
        return {};
    }
    if (group <= 2) {
        const SimItem* item = FindSimItem(group, static_cast<int>(index));
        if (item == nullptr) {
            Note(what + ": no such item");
            return {};
        }
        // operator[] creates an empty value the first time an item is touched, so reading an unset
        // item gives nothing, or a lone zero for text.
        std::vector<uint8_t>& value = m_state.items[{group, static_cast<int>(index)}];
        if (op == OP_GET) {
            if (len != 8) {
                Note(what + ": read with len " + std::to_string(len));
            }
            std::vector<uint8_t> out = value;
            if (item->kind == SimItemKind::Text) {
                out.push_back(0);
            }
            return out;
        }
        if (op != OP_SET || !item->writable) {
            Note(what + ": not writable");
            return {};
        }
        // A len below 8 counts as no data at all.
        const size_t n = len >= 8 ? static_cast<size_t>(len - 8) : 0;
        switch (item->kind) {
            case SimItemKind::Text: {
                if (n > payload::kBodySize - 1) {
                    Note(what + ": text of " + std::to_string(n) + " bytes does not fit");
                    // An oversized text is kept as the whole raw body, without the zero check.
                    value = std::vector<uint8_t>(body, body + payload::kBodySize);
                    break;
                }
                // The zero must sit exactly at n with none before it. For example, "abc" with len
                // 11 gives n 3 and body[3] zero. On a mismatch, the stored text is still cut at
                // the first zero.
                if (body[n] != 0 || std::find(body, body + n, 0) != body + n) {
                    Note(what + ": len does not match the text");
                }
                const std::string text = TextOf(body, n);
                value.assign(text.begin(), text.end());
                break;
            }
            case SimItemKind::Words:
                if (n != 4 * item->words) {
                    Note(what + ": len " + std::to_string(len));
                }
                // Always stores 4*words bytes, whatever len says.
                value.assign(body, body + 4 * item->words);
                break;
            case SimItemKind::Transport:
                if (len != 9) {
                    Note(what + ": len " + std::to_string(len));
                }
                // Expects len 9 but always stores the first four body bytes.
                value.assign(body, body + 4);
                break;
        }
        return {};
    }

    // GPS log.
    if (group == 3 && op == OP_SET) {
        const int64_t notReady = m_state.faults.logNotReadyCount;
        // A negative count answers "not ready" forever. Otherwise the first count start commands
        // get -1; with a count of 2, the third start gets the record count. Only the answer that
        // is not -1 rewinds the cursor.
        if (notReady < 0 || m_notReadyAnswered < notReady) {
            ++m_notReadyAnswered;
            return Le32(-1);
        }
        m_logCursor = 0;
        return Le32(static_cast<int32_t>(m_state.log.size()));
    }
    if (group == 3 && op == OP_GET) {
        // Each read hands out the next record; past the end, reads keep returning erased memory.
        if (m_logCursor < m_state.log.size()) {
            const LogRecordBytes& r = m_state.log[m_logCursor++];
            return {r.begin(), r.end()};
        }
        return std::vector<uint8_t>(kLogRecordSize, 0xFF);  // erased log memory
    }
    if (group == 4 && op == OP_SET) {
        m_state.log.clear();
        m_logCursor = 0;
        // The log is emptied at once; only the poll waits for the erase to end. Erasing for 1500
        // ms at t=0 and polling at 1,000,250 µs leaves 499,750 µs, which rounds up to a 500 ms
        // delay.
        m_eraseDoneUs = nowUs + uint64_t{m_state.eraseDurationMs} * 1000;
        return {1};
    }
    if (group == 4 && op == OP_GET) {
        if (m_eraseDoneUs > nowUs) {
            delayMs = static_cast<uint32_t>((m_eraseDoneUs - nowUs + 999) / 1000);
        }
        return {1};
    }

    // Firmware.
    if (group == 5 && op == OP_SET) {
        // A start mid-transfer discards every block received so far.
        ++m_firmware.starts;
        m_firmware.result = FirmwareStatus::Receiving;
        m_firmware.blocksReceived = 0;
        m_firmware.area.assign(kFirmwareAreaSize, 0);
        m_blockSeen.assign(kFirmwareBlocks, false);
        return {1};
    }
    if (group == 6 && op == OP_SET) {
        if (m_firmware.result != FirmwareStatus::Receiving) {
            Note(what + ": firmware block without a start");
            return {0};
        }
        if (index >= kFirmwareBlocks) {
            Note(what + ": block number out of range");
            return {0};
        }
        // Each block is expected in part index mod 8; a mismatch is only noted and the block is
        // still taken.
        if (p[payload::kPart] != index % 8) {
            Note(what + ": block in part " + std::to_string(p[payload::kPart]));
        }
        // Blocks are 32 bytes at 32*index, and 3968 blocks fill the 126976-byte area exactly. A
        // resent block overwrites the earlier one but counts once.
        std::copy_n(body, 32, m_firmware.area.begin() + 32 * index);
        if (!m_blockSeen[index]) {
            m_blockSeen[index] = true;
            ++m_firmware.blocksReceived;
        }
        return {1};
    }
    if (group == 7 && op == OP_SET) {
        if (m_firmware.result != FirmwareStatus::Receiving) {
            Note(what + ": firmware end without a start");
            return {0};
        }
        if (m_firmware.blocksReceived < kFirmwareBlocks) {
            // This ends the transfer, so further blocks are refused until a new start.
            m_firmware.result = FirmwareStatus::Incomplete;
            return {0};
        }
        Md5Digest expected;
        // The expected digest is read from the bytes starting at kIndex, in place of an index.
        std::copy_n(p + payload::kIndex, expected.size(), expected.begin());
        const bool good = Md5::Of(m_firmware.area.data(), m_firmware.area.size()) == expected;
        m_firmware.result = good ? FirmwareStatus::Accepted : FirmwareStatus::DigestMismatch;
        return {static_cast<uint8_t>(good ? 1 : 0)};
    }

    Note(what + ": unknown command");
    return {};
}

// Each byte becomes two lower-case hex digits; the three-byte buffer holds them plus the
// terminator. For example, '>' with bytes {0x00, 0xAB} gives "> 00ab".
std::string TranscriptLine(const TranscriptEntry& entry) {
    std::string line(1, entry.direction);
    line += ' ';
    char hex[3];
    for (uint8_t b : entry.bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        line += hex;
    }
    return line;
}

}  // namespace quarnel::sim
