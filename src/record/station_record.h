// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/record_row.h"
#include "record/record_store.h"
#include "record/record_target.h"

namespace quarnel::record {

class Outbox;
class SqlStore;

struct StationOptions {
    // Where the rows for a record on a server wait (PostgreSQL only).
    std::filesystem::path outbox;
    // How long after a failed send the next is tried, when no new row comes first.
    uint32_t retryMs = 5000;
    // Send from a thread of its own (a station), or only when Send is called (record sync).
    bool background = true;
    // Called once the record holds rows that are still in the outbox, with their ids: the
    // moment a station killed then would find them in both.
    std::function<void(const std::vector<std::string>&)> afterSend;
};

// How a station's rows have fared.
struct StationFigures {
    int64_t kept = 0;     // rows kept by this object
    int64_t sent = 0;     // rows the server's record took from the outbox (from earlier runs too)
    int64_t waiting = 0;  // rows in the outbox for this record now
    int64_t failedSends = 0;  // tries that found the server away or refusing
};

// The record as a station keeps it while it provisions. A CSV or SQLite file takes each
// row at once. A PostgreSQL record takes it through the station's outbox: the row is on
// the station's disk before Keep returns, and is then sent (on a thread of its own, so a
// server that is slow or away never holds up a tracker), at once, after each new row and
// every retryMs while rows wait; rows of earlier runs go first. When the server cannot be
// reached or refuses, provisioning goes on and one warning says so; the rows wait. Keep
// may be called from several threads.
class StationRecord {
public:
    // Opens the record. False, with the reason, when it cannot be kept at all: a file that
    // cannot be written, a record of a newer schema, an outbox that cannot be opened. A
    // server that cannot be reached now is no failure: the warning says so.
    static std::unique_ptr<StationRecord> Open(const RecordTarget& target, StationOptions options,
                                               std::string& error);
    ~StationRecord();

    // Keeps one row (its durable place reached before this returns).
    bool Keep(const RecordRow& row, std::string& error);

    // The warning about a server that is away, once: empty afterwards, and before.
    std::string TakeWarning();

    // Sends what waits, on this thread; false, with the reason, when the server could not
    // take it all.
    bool Send(std::string& error);

    // Stops sending: the last rows are tried once more, and what the server did not take
    // waits for the next run or record sync.
    void Close();

    StationFigures Figures();

    // Waits until the figures (waiting left out) satisfy `done`, or `limitMs` has passed;
    // whether they did.
    bool WaitUntil(const std::function<bool(const StationFigures&)>& done, uint32_t limitMs);

    // A CSV file's row that was cut short and removed when it was opened.
    const std::string& CutOff() const { return m_cutOff; }

private:
    StationRecord(RecordTarget target, StationOptions options);
    void SendLoop();
    bool SendWaiting(std::string& error);
    // How a try to reach the server ended.
    enum class Reached { Yes, Away, Newer };
    Reached Connect(std::string& error);
    void NoteFailure(const std::string& reason);

    RecordTarget m_target;
    StationOptions m_options;
    std::string m_cutOff;

    std::mutex m_storeMutex;  // the file store, or the outbox
    std::unique_ptr<RecordStore> m_fileStore;
    std::unique_ptr<Outbox> m_outbox;

    std::unique_ptr<SqlStore> m_server;  // the sender's alone

    std::mutex m_mutex;  // what follows
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_newRows = false;
    bool m_warned = false;
    std::string m_warning;
    StationFigures m_figures;
    std::thread m_sender;
};

}  // namespace quarnel::record
