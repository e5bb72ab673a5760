// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/station_record.h"

#include <chrono>
#include <utility>

#include "os/files.h"
#include "record/outbox.h"
#include "record/pg_link.h"
#include "record/record_open.h"
#include "record/record_schema.h"
#include "record/sql_store.h"

namespace quarnel::record {

namespace {

// Rows sent in one transaction.
constexpr size_t kBatch = 200;

}  // namespace

StationRecord::StationRecord(RecordTarget target, StationOptions options)
    : m_target(std::move(target)), m_options(std::move(options)) {}

// Close stops and joins the sender thread before the members it uses (outbox, server) are
// destroyed.
StationRecord::~StationRecord() {
    Close();
}

std::unique_ptr<StationRecord> StationRecord::Open(const RecordTarget& target,
                                                   StationOptions options, std::string& error) {
    std::unique_ptr<StationRecord> record(new StationRecord(target, std::move(options)));
    // CSV and SQLite targets are written directly, with no outbox, server or thread. Any row of a
    // CSV file that was cut short is passed back through m_cutOff.
    if (target.kind != StoreKind::Postgres) {
        record->m_fileStore = OpenStore(target, OpenFor::Appending, error, &record->m_cutOff);
        return record->m_fileStore ? std::move(record) : nullptr;
    }
    // The outbox is opened before the server is tried, so rows can be kept while the server is
    // away.
    record->m_outbox = Outbox::Open(record->m_options.outbox, error);
    if (!record->m_outbox) {
        return nullptr;
    }
    // A record of a newer schema stops the station before its first tracker; a server that
    // is away does not.
    std::string reason;
    switch (record->Connect(reason)) {
        case Reached::Yes:
            break;
        case Reached::Away:
            // An absent server does not stop the station: the try counts in failedSends and sets
            // the one-time warning.
            record->NoteFailure(reason);
            break;
        case Reached::Newer:
            error = TargetText(target) + ": " + reason;
            return nullptr;
    }
    if (record->m_options.background) {
        // Set before the thread starts, so its first wait ends at once and sends rows left in the
        // outbox by earlier runs.
        record->m_newRows = true;  // rows of earlier runs go first
        // The thread keeps a raw pointer; the destructor's Close joins it before the object goes.
        record->m_sender = std::thread([r = record.get()] { r->SendLoop(); });
    }
    return record;
}

// Connects to the server and brings its schema up to date. A record of a newer schema is
// one this program must not write.
StationRecord::Reached StationRecord::Connect(std::string& error) {
    // The old connection is dropped first, so every path that fails leaves m_server null.
    m_server.reset();
    std::unique_ptr<SqlLink> link = ConnectPostgres(m_target.location, error);
    if (!link) {
        return Reached::Away;
    }
    const std::vector<SchemaStep> steps = RecordSchema(SqlDialect::Postgres);
    int version = 0;
    if (!PrepareSchema(*link, steps, version, error)) {
        int found = 0;
        std::string ignored;
        // A failed schema step counts as Newer only when the link still works and the stored
        // version is above the last step this program knows. Example: stored 7, last step 5 gives
        // Newer. A broken link or an unreadable version gives Away.
        const bool newer = !link->Broken() && ReadSchemaVersion(*link, found, ignored) &&
                           found > steps.back().version;
        return newer ? Reached::Newer : Reached::Away;
    }
    m_server = std::make_unique<SqlStore>(std::move(link), version);
    return Reached::Yes;
}

void StationRecord::NoteFailure(const std::string& reason) {
    std::lock_guard lock(m_mutex);
    // Every failure is counted and wakes waiters, but the warning text is built only for the
    // first; later reasons are not kept.
    ++m_figures.failedSends;
    m_wake.notify_all();
    if (m_warned) {
        return;
    }
    m_warned = true;
    m_warning = "the record " + TargetText(m_target) + " cannot be reached or refuses rows (" +
                reason + "): they wait in this station's outbox, " +
                os::Utf8FromPath(m_options.outbox) +
                ", and are sent once it takes them (quarnelctl record sync sends them too)";
}

bool StationRecord::Keep(const RecordRow& row, std::string& error) {
    {
        // The store has its own mutex, apart from m_mutex, so a slow write does not hold up
        // Figures' copy or the sender's wait.
        std::lock_guard lock(m_storeMutex);
        if (m_fileStore) {
            bool added = false;
            if (!m_fileStore->Append(row, added, error)) {
                error = TargetText(m_target) + ": " + error;
                return false;
            }
        } else if (!m_outbox->Add(TargetText(m_target), row, error)) {
            return false;
        }
    }
    std::lock_guard lock(m_mutex);
    ++m_figures.kept;
    // Only an outbox has a sender to wake; with a file store the flag stays false.
    m_newRows = m_outbox != nullptr;
    m_wake.notify_all();
    return true;
}

std::string StationRecord::TakeWarning() {
    std::lock_guard lock(m_mutex);
    // Handing the text over empties it, and m_warned stays set, so the warning appears only once
    // for the object's life.
    return std::exchange(m_warning, std::string());
}

bool StationRecord::SendWaiting(std::string& error) {
    // Connects only when there is no connection or it broke. Both an away and a newer server end
    // the send here.
    if ((!m_server || m_server->Link().Broken()) && Connect(error) != Reached::Yes) {
        return false;
    }
    const std::string target = TargetText(m_target);
    for (;;) {
        std::vector<RecordRow> rows;
        {
            std::lock_guard lock(m_storeMutex);
            // At most kBatch (200) rows per round. The store lock is held only while reading them,
            // not while they are sent.
            if (!m_outbox->Waiting(target, kBatch, rows, error)) {
                return false;
            }
        }
        if (rows.empty()) {
            return true;
        }
        std::vector<std::string> taken;
        std::string refused;
        size_t added = 0;
        // The whole batch is tried first; when that succeeds, every row in it counts as taken.
        if (m_server->AppendAll(rows, added, error)) {
            for (const RecordRow& row : rows) {
                taken.push_back(row.rowId);
            }
        } else if (m_server->Link().Broken()) {
            // The connection is dropped so the next send reconnects. The rows stay in the outbox.
            m_server.reset();
            return false;
        } else {
            // One row the server refuses must not hold up the others: each on its own.
            for (const RecordRow& row : rows) {
                // Rows are tried one by one after a refused batch. Only the last refusal's reason
                // is kept, and a broken link stops the loop.
                bool one = false;
                if (m_server->Append(row, one, error)) {
                    taken.push_back(row.rowId);
                } else if (m_server->Link().Broken()) {
                    m_server.reset();
                    break;
                } else {
                    refused = error;
                }
            }
        }
        if (!taken.empty()) {
            // afterSend runs before the rows leave the outbox. Until Remove finishes, the rows are
            // in both the server's record and the outbox.
            if (m_options.afterSend) {
                m_options.afterSend(taken);
            }
            {
                std::lock_guard lock(m_storeMutex);
                // Only taken rows are removed; refused rows stay in the outbox and come back in a
                // later batch.
                if (!m_outbox->Remove(taken, error)) {
                    return false;
                }
            }
            std::lock_guard lock(m_mutex);
            m_figures.sent += static_cast<int64_t>(taken.size());
            m_wake.notify_all();
        }
        // Checked after what was taken has been removed, so rows sent before the link broke are
        // not sent again.
        if (!m_server) {
            error = "the connection was lost";
            return false;
        }
        // A refusal ends the round. Otherwise the loop fetches the next batch until the outbox is
        // empty.
        if (!refused.empty()) {
            error = "the record refused a row: " + refused;
            return false;
        }
    }
}

bool StationRecord::Send(std::string& error) {
    // A file target has no outbox, so there is nothing to send.
    if (!m_outbox) {
        return true;
    }
    if (!SendWaiting(error)) {
        NoteFailure(error);
        return false;
    }
    return true;
}

void StationRecord::SendLoop() {
    // m_mutex is held only while waiting and reading flags. It is released around SendWaiting so
    // Keep, Figures and WaitUntil are not blocked during a send.
    std::unique_lock lock(m_mutex);
    bool failedLast = false;
    for (;;) {
        const auto due = [this] { return m_stop || m_newRows; };
        if (failedLast) {
            // After a failure, the wait ends after retryMs even with no new row. After a success,
            // only a new row or a stop ends it.
            m_wake.wait_for(lock, std::chrono::milliseconds(m_options.retryMs), due);
        } else {
            m_wake.wait(lock, due);
        }
        // m_stop is read before sending. When it was set, one more send runs and then the loop
        // returns, so the last rows get one final try.
        const bool stopping = m_stop;
        // Cleared before the send, so a Keep during the send sets it again and causes one more
        // round.
        m_newRows = false;
        lock.unlock();
        std::string error;
        const bool sent = SendWaiting(error);
        if (!sent) {
            NoteFailure(error);
        }
        lock.lock();
        failedLast = !sent;
        if (stopping) {
            return;
        }
    }
}

void StationRecord::Close() {
    {
        std::lock_guard lock(m_mutex);
        // Setting m_stop under the mutex before notifying keeps the sender from missing the
        // wake-up between its check and its wait.
        m_stop = true;
        m_wake.notify_all();
    }
    // Without background sending there is no thread, and Close only sets the flag.
    if (m_sender.joinable()) {
        m_sender.join();
    }
}

StationFigures StationRecord::Figures() {
    int64_t waiting = 0;
    if (m_outbox) {
        std::lock_guard lock(m_storeMutex);
        std::string ignored;
        // A failed count is ignored; waiting then stays 0.
        m_outbox->Count(TargetText(m_target), waiting, ignored);
    }
    std::lock_guard lock(m_mutex);
    // The counters are copied under m_mutex, while waiting was read under the store lock, so the
    // two can come from slightly different moments.
    StationFigures figures = m_figures;
    figures.waiting = waiting;
    return figures;
}

bool StationRecord::WaitUntil(const std::function<bool(const StationFigures&)>& done,
                              uint32_t limitMs) {
    std::unique_lock lock(m_mutex);
    // `done` is checked under m_mutex at each wake-up. kept, sent and failedSends all notify
    // m_wake when they change. The waiting field is not part of m_figures, so it is always 0 here.
    return m_wake.wait_for(lock, std::chrono::milliseconds(limitMs),
                           [&] { return done(m_figures); });
}

}  // namespace quarnel::record
