// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// DownloadLog and DownloadLogToFile, the download as a caller without a window runs it:
// what the writer is handed and when, how each ending is reported, and what is touched.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "form/control_ids.h"
#include "gpslog/log_download.h"
#include "gpslog/log_messages.h"
#include "gpslog/log_test_support.h"
#include "gpslog/progress_form.h"
#include "support/log_format_printer.h"
#include "support/sim_fixture.h"

namespace quarnel {
namespace {

using sim::LogRecordBytes;
using test::Fix;

// Encodes a fix as the tracker stores it, so that tests can build their logs from readable times.
LogRecordBytes Bytes(const sim::LogFix& fix) {
    return sim::EncodeLogRecord(fix);
}

// Factory state with its log replaced; everything else keeps the factory values.
sim::SimState LogState(std::vector<LogRecordBytes> log) {
    sim::SimState state = sim::FactoryState();
    state.log = std::move(log);
    return state;
}

// count records one second apart from 10:00:00, so each is newer than the one before and none is
// dropped by the time test; Seconds(3) gives 10:00:00, 10:00:01 and 10:00:02.
std::vector<LogRecordBytes> Seconds(int count) {
    std::vector<LogRecordBytes> log;
    for (int s = 0; s < count; ++s) {
        log.push_back(Bytes(Fix(2014, 2, 7, 10, 0, s)));
    }
    return log;
}

// A writer that logs every call and answers as told.
class ScriptedWriter final : public LogWriter {
public:
    // Logs the call and answers beginResult; false plays a file that could not be started.
    bool Begin() override {
        calls.push_back("Begin");
        return beginResult;
    }
    // The result is taken from addResults by call number, and is Accepted once that list runs out;
    // only Accepted counts toward saved. onAdd gets the call count after the result is chosen, so
    // a test can act at an exact step, for example adds == 2 on the second record.
    AddResult Add(uint32_t index, const LogRecord& record, int64_t time) override {
        calls.push_back("Add " + std::to_string(index) + " " + std::to_string(record.second));
        times.push_back(time);
        const AddResult result = adds < addResults.size() ? addResults[adds] : AddResult::Accepted;
        ++adds;
        if (result == AddResult::Accepted) {
            ++saved;
        }
        if (onAdd) {
            onAdd(adds);
        }
        return result;
    }
    bool Finish() override {
        calls.push_back("Finish");
        return finishResult;
    }
    uint32_t Saved() const override { return saved; }
    // Always io_error, so the expected messages in the tests are built with that same code.
    std::error_code Error() const override { return std::make_error_code(std::errc::io_error); }

    bool beginResult = true;
    bool finishResult = true;
    std::vector<AddResult> addResults;
    std::function<void(size_t)> onAdd;
    std::vector<std::string> calls;
    std::vector<int64_t> times;
    size_t adds = 0;
    uint32_t saved = 0;
};

// A form that fails the test on anything but the Log progress bar.
class ProgressWatch final : public FormAccess {
public:
    // Only the Log progress bar may be set; each position is kept so that tests can compare the
    // whole sequence.
    void SetProgress(int id, int position) override {
        EXPECT_EQ(id, ctl::LogProgress);
        positions.push_back(position);
    }
    std::u16string GetText(int id) override { return Touched(id), std::u16string(); }
    void SetText(int id, const std::u16string&) override { Touched(id); }
    bool IsChecked(int id) override { return Touched(id), false; }
    void SetChecked(int id, bool) override { Touched(id); }
    int GetSelection(int id) override { return Touched(id), -1; }
    void SetSelection(int id, int) override { Touched(id); }
    void AddItem(int id, const std::u16string&) override { Touched(id); }
    int ItemCount(int id) override { return Touched(id), 0; }
    bool IsEnabled(int id) override { return Touched(id), false; }
    void SetEnabled(int id, bool) override { Touched(id); }
    bool IsVisible(int id) override { return Touched(id), false; }
    void SetVisible(int id, bool) override { Touched(id); }
    int GetProgress(int id) override { return Touched(id), 0; }
    int StartTimer(int id, int) override { return Touched(id), 0; }
    void StopTimer(int handle) override { Touched(handle); }
    void KeepAlive() override { Touched(0); }

    std::vector<int> positions;

private:
    // Every other control, each timer and KeepAlive end up here and fail the test, which is how
    // the tests show that the download touches nothing but the bar.
    static void Touched(int id) { ADD_FAILURE() << "control " << id << " was touched"; }
};

// DownloadLog on the simulated tracker, with the caller's part done as the contract asks.
struct Entry {
    // With `usbFrames` every report costs its USB frame on the virtual clock, so waits that
    // are measured in time come to an end.
    explicit Entry(sim::SimState state, bool usbFrames = false)
        : rig(std::move(state), usbFrames) {}

    // Takes the shared sequence lock, builds the command on the rig's link, ties it to stop and
    // opens it, all before DownloadLog runs; the lock and the attachment are released when Run
    // returns.
    LogDownloadResult Run(LogWriter& writer, LogDownloadCounters counters = {}) {
        SequenceLock sequence = LockSequence(rig.areas);
        CHidCmd cmd(rig.Link());
        AttachedCommand attached(stop, cmd);
        EXPECT_EQ(cmd.m_io.Open(), 1);
        return DownloadLog(cmd, form, writer, stop, counters);
    }
    // Counts the sent payloads that read group 3 with OP_GET; each comparison adds 0 or 1.
    size_t RecordCommands() {
        size_t n = 0;
        for (const auto& p : rig.SentPayloads()) {
            n += p[payload::kGroup] == 3 && p[payload::kOp] == OP_GET;
        }
        return n;
    }

    test::SimRig rig;
    ProgressWatch form;
    TaskStop stop;
};

// The second record (9:00:01) is older than the first and fails the test, so it is never handed
// over. Indices number the records given to the writer, 1 to 3, and the second value is the
// record's seconds. All four records are reported, so progress moves 100/4 = 25 per record and
// both counters end at 4.
TEST(DownloadLog, HandsTheWriterEveryRecordThatPassesTheTestWithItsIndexAndTime) {
    Entry e(LogState({Bytes(Fix(2014, 2, 7, 10, 0, 0)), Bytes(Fix(2014, 2, 7, 9, 0, 1)),
                      Bytes(Fix(2014, 2, 7, 10, 0, 2)), Bytes(Fix(2014, 2, 7, 10, 0, 3))}));
    ScriptedWriter writer;
    std::atomic<uint32_t> total{0};
    std::atomic<uint32_t> current{0};
    const LogDownloadResult r = e.Run(writer, {&total, &current});
    EXPECT_EQ(writer.calls,
              (std::vector<std::string>{"Begin", "Add 1 0", "Add 2 2", "Add 3 3", "Finish"}));
    const int seconds[] = {0, 2, 3};  // of the records written
    ASSERT_EQ(writer.times.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Each expected time comes from a freshly encoded record, through ParseLogRecord and
        // RecordTime.
        const LogRecord record = ParseLogRecord(Bytes(Fix(2014, 2, 7, 10, 0, seconds[i])).data());
        EXPECT_EQ(writer.times[i], RecordTime(record));
    }
    EXPECT_EQ(r.end, LogDownloadEnd::Complete);
    EXPECT_EQ(r.problem, std::nullopt);
    EXPECT_EQ(r.reported, 4u);
    EXPECT_EQ(r.saved, 3u);
    EXPECT_EQ(r.skipped, 0u);
    EXPECT_EQ(total.load(), 4u);
    EXPECT_EQ(current.load(), 4u);
    EXPECT_EQ(e.form.positions, (std::vector<int>{0, 25, 50, 75, 100}))
        << "and no reset at the end";
}

TEST(DownloadLog, ARecordTheWriterSkipsStillSetsTheTimeOrder) {
    // The first record is skipped by the format; the second is older than it and is dropped
    // by the record test all the same, so every format keeps the same records.
    Entry e(LogState({Bytes(Fix(2014, 2, 7, 10, 0, 0)), Bytes(Fix(2014, 2, 7, 9, 0, 0)),
                      Bytes(Fix(2014, 2, 7, 10, 0, 1))}));
    ScriptedWriter writer;
    writer.addResults = {AddResult::Skipped, AddResult::Accepted};
    const LogDownloadResult r = e.Run(writer);
    // Index 2 follows the skipped index 1: the writer sees the same numbering whether a record was
    // kept or not.
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"Begin", "Add 1 0", "Add 2 1", "Finish"}));
    EXPECT_EQ(r.saved, 1u);
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_EQ(r.end, LogDownloadEnd::Complete);
}

// With Begin refused, nothing is sent to the tracker, progress never starts, and the message
// reports 0 records saved.
TEST(DownloadLog, BeginThatFailsSendsNoCommandAndNeverFinishes) {
    Entry e(LogState(Seconds(2)));
    ScriptedWriter writer;
    writer.beginResult = false;
    const LogDownloadResult r = e.Run(writer);
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"Begin"}));
    EXPECT_TRUE(e.rig.SentPayloads().empty());
    EXPECT_EQ(r.end, LogDownloadEnd::WriteFailed);
    EXPECT_EQ(r.problem, msg::LogFileWriteFailed(std::make_error_code(std::errc::io_error), 0));
    EXPECT_TRUE(e.form.positions.empty());
}

// The second Add fails: no third record is read (2 record commands) and Finish is not called; the
// message carries the 1 record saved.
TEST(DownloadLog, AddThatFailsEndsAtOnceWithoutFinishing) {
    Entry e(LogState(Seconds(5)));
    ScriptedWriter writer;
    writer.addResults = {AddResult::Accepted, AddResult::Failed};
    const LogDownloadResult r = e.Run(writer);
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"Begin", "Add 1 0", "Add 2 1"}));
    EXPECT_EQ(e.RecordCommands(), 2u);
    EXPECT_EQ(r.end, LogDownloadEnd::WriteFailed);
    EXPECT_EQ(r.saved, 1u);
    EXPECT_EQ(r.problem, msg::LogFileWriteFailed(std::make_error_code(std::errc::io_error), 1));
}

// Both records were accepted, so the failed Finish is reported with 2 saved.
TEST(DownloadLog, FinishThatFailsIsAWriteFailure) {
    Entry e(LogState(Seconds(2)));
    ScriptedWriter writer;
    writer.finishResult = false;
    const LogDownloadResult r = e.Run(writer);
    EXPECT_EQ(r.end, LogDownloadEnd::WriteFailed);
    EXPECT_EQ(r.problem, msg::LogFileWriteFailed(std::make_error_code(std::errc::io_error), 2));
}

// Stop is asked for inside the second Add; it takes effect before the third record command, so
// only 2 are sent, yet Finish still runs and the file is complete.
TEST(DownloadLog, StopEndsAtTheNextStepAndStillFinishesTheFile) {
    Entry e(LogState(Seconds(5)));
    ScriptedWriter writer;
    writer.onAdd = [&](size_t adds) {
        if (adds == 2) {
            e.stop.Request();
        }
    };
    const LogDownloadResult r = e.Run(writer);
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"Begin", "Add 1 0", "Add 2 1", "Finish"}));
    EXPECT_EQ(e.RecordCommands(), 2u);
    EXPECT_EQ(r.end, LogDownloadEnd::Stopped);
    EXPECT_EQ(r.problem, std::nullopt);
    EXPECT_EQ(r.saved, 2u);
}

// The tracker goes silent at the third record; the two records before it are still written and the
// file is finished, and the message names record 3 of 5 with 2 saved.
TEST(DownloadLog, SilentTrackerFinishesTheFileAndCountsWhatItHolds) {
    sim::SimState state = LogState(Seconds(5));
    state.faults.rules.push_back({.kind = sim::FaultKind::NoReply, .group = 3, .op = 1, .from = 3});
    Entry e(state);
    ScriptedWriter writer;
    const LogDownloadResult r = e.Run(writer);
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"Begin", "Add 1 0", "Add 2 1", "Finish"}));
    EXPECT_EQ(r.end, LogDownloadEnd::TrackerSilent);
    EXPECT_EQ(r.problem, u"The tracker stopped answering at record 3 of 5. 2 records were saved.");
}

// Both early endings still call Begin and Finish, which leaves a finished file with no records in
// it.
TEST(DownloadLog, CountWithoutReplyAndLogNeverReadyFinishAnEmptyFile) {
    {
        sim::SimState state = LogState(Seconds(1));
        state.faults.rules.push_back({.kind = sim::FaultKind::NoReply, .group = 3, .op = 2});
        Entry e(state);
        ScriptedWriter writer;
        const LogDownloadResult r = e.Run(writer);
        EXPECT_EQ(writer.calls, (std::vector<std::string>{"Begin", "Finish"}));
        EXPECT_EQ(r.end, LogDownloadEnd::CountMissing);
        EXPECT_EQ(r.problem, std::u16string(msg::kLogCountMissing));
        EXPECT_EQ(r.reported, 0u);
    }
    {
        sim::SimState state = LogState(Seconds(1));
        // The log stays not ready throughout; usbFrames makes each report cost virtual time, so
        // the wait for readiness comes to its end.
        state.faults.logNotReadyCount = -1;
        Entry e(state, /*usbFrames=*/true);
        ScriptedWriter writer;
        const LogDownloadResult r = e.Run(writer);
        EXPECT_EQ(writer.calls, (std::vector<std::string>{"Begin", "Finish"}));
        EXPECT_EQ(r.end, LogDownloadEnd::NotReady);
        EXPECT_EQ(r.problem, std::u16string(msg::kLogNotReady));
    }
}

// With nothing reported, the counters keep their 77 and progress shows only its starting 0.
TEST(DownloadLog, EmptyLogLeavesTheCountersAlone) {
    Entry e(LogState({}));
    ScriptedWriter writer;
    std::atomic<uint32_t> total{77};
    std::atomic<uint32_t> current{77};
    const LogDownloadResult r = e.Run(writer, {&total, &current});
    EXPECT_EQ(r.end, LogDownloadEnd::Complete);
    EXPECT_EQ(r.reported, 0u);
    EXPECT_EQ(total.load(), 77u);
    EXPECT_EQ(current.load(), 77u);
    EXPECT_EQ(e.form.positions, (std::vector<int>{0}));
}

// ---- DownloadLogToFile ----

struct ToFile {
    // Unlike Entry, nothing of the caller's part is done here: DownloadLogToFile gets the link,
    // the path, the format, the form and stop.
    explicit ToFile(sim::SimState state) : rig(std::move(state)) {}
    LogDownloadResult Run(const std::filesystem::path& path, LogFormat format = LogFormat::Gpx) {
        return DownloadLogToFile(rig.Link(), path, format, {}, form, stop);
    }
    test::SimRig rig;
    ProgressWatch form;
    TaskStop stop;
    test::TempDir dir;
};

// With the tracker unplugged before the run, it ends before any file is made or any progress is
// shown.
TEST(DownloadLogToFile, NoTrackerCreatesNoFile) {
    ToFile t(LogState(Seconds(1)));
    t.rig.backend.Unplug("sim/tracker0");
    const auto path = t.dir.File("log.gpx");
    const LogDownloadResult r = t.Run(path);
    EXPECT_EQ(r.end, LogDownloadEnd::NoTracker);
    EXPECT_EQ(r.problem, u"USB CONNECT FAILURE");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(t.form.positions.empty());
}

TEST(DownloadLogToFile, FileThatCannotBeCreatedIsReportedAndNoLogCommandIsSent) {
    ToFile t(LogState(Seconds(1)));
    // The parent folder does not exist; no payload is sent, so the file is created before the
    // tracker is asked anything.
    const LogDownloadResult r = t.Run(t.dir.File("no such folder") / "log.gpx");
    EXPECT_EQ(r.end, LogDownloadEnd::FileNotCreated);
    EXPECT_EQ(r.problem, u"The log file could not be created (the folder does not exist).");
    EXPECT_TRUE(t.rig.SentPayloads().empty());
}

TEST(DownloadLogToFile, StopRequestedBeforehandEndsWithoutAFile) {
    ToFile t(LogState(Seconds(1)));
    // A stop asked for before the run ends it before any file or command.
    t.stop.Request();
    const auto path = t.dir.File("log.gpx");
    const LogDownloadResult r = t.Run(path);
    EXPECT_EQ(r.end, LogDownloadEnd::Stopped);
    EXPECT_EQ(r.problem, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(t.rig.SentPayloads().empty());
}

// Three records give the positions 0, 33, 66 and 100, where 33 and 66 are 100/3 and 200/3 rounded
// down. The lock can be taken afterwards only if the download released the shared sequence lock.
TEST(DownloadLogToFile, WritesTheChosenFormatAndFreesTheSharedAreas) {
    ToFile t(LogState(Seconds(3)));
    const auto path = t.dir.File("log.csv");
    const LogDownloadResult r = t.Run(path, LogFormat::Csv);
    EXPECT_EQ(r.end, LogDownloadEnd::Complete);
    EXPECT_EQ(r.saved, 3u);
    EXPECT_EQ(test::ReadBytes(path).substr(0, kCsvHeader.size()), kCsvHeader);
    EXPECT_EQ(t.form.positions, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_TRUE(TryLockSequence(t.rig.areas).owns_lock());
}

TEST(DownloadLogToFile, SilentTrackerLeavesACompleteDocumentOfTheRecordsThatCame) {
    sim::SimState state = LogState(Seconds(5));
    state.faults.rules.push_back({.kind = sim::FaultKind::NoReply, .group = 3, .op = 1, .from = 4});
    // Each format must close its document although the tracker fell silent after 3 of 5 records;
    // the last 7 bytes are the closing tag and its line end.
    for (LogFormat format : {LogFormat::Gpx, LogFormat::Kml}) {
        ToFile t(state);
        const auto path = t.dir.File("log");
        const LogDownloadResult r = t.Run(path, format);
        EXPECT_EQ(r.end, LogDownloadEnd::TrackerSilent);
        EXPECT_EQ(r.problem,
                  u"The tracker stopped answering at record 4 of 5. 3 records were saved.");
        const std::string text = test::ReadBytes(path);
        EXPECT_EQ(text.substr(text.size() - 7), format == LogFormat::Gpx ? "</gpx>\n" : "</kml>\n");
    }
}

// Only LogProgress positions reach the callback; other controls are ignored, and GetText gives an
// empty string. GetProgress returns the last position set, and a form without a callback still
// keeps that position.
TEST(ProgressOnlyForm, PassesOnTheLogBarsPositionsAndIgnoresTheRest) {
    std::vector<int> seen;
    ProgressOnlyForm form([&](int percent) { seen.push_back(percent); });
    form.SetProgress(ctl::LogProgress, 40);
    form.SetProgress(ctl::GetGpsLogButton, 7);
    form.SetText(ctl::GetGpsLogButton, u"x");
    form.SetProgress(ctl::LogProgress, 100);
    EXPECT_EQ(seen, (std::vector<int>{40, 100}));
    EXPECT_EQ(form.GetProgress(ctl::LogProgress), 100);
    EXPECT_EQ(form.GetText(ctl::GetGpsLogButton), u"");
    ProgressOnlyForm silent;
    silent.SetProgress(ctl::LogProgress, 5);  // no callback: nothing to call
    EXPECT_EQ(silent.GetProgress(ctl::LogProgress), 5);
}

}  // namespace
}  // namespace quarnel
