// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The click handlers, the timer and the worker threads together. The window's thread is
// the test's thread; the workers run on their own. Run under the thread sanitiser in CI.
#include "gpslog/log_tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "form/control_ids.h"
#include "gpslog/log_record.h"
#include "gpslog/log_test_support.h"
#include "support/sim_fixture.h"

namespace quarnel {
namespace {

using namespace std::chrono_literals;
using test::Fix;

// The device commands other than the two log buttons. The tests expect each one disabled while a
// log task runs and enabled again after the timer's final tick.
constexpr int kOtherCommands[] = {ctl::GetParameterButton, ctl::SetParameterButton,
                                  ctl::UpdateButton, ctl::SetDefaultButton};

// A latch the test opens; waits on the real clock, bounded so a broken task fails the
// test instead of hanging it.
class Latch {
public:
    // Sets the flag under the mutex before waking every waiter. Once open, a latch stays open, so
    // any later Wait returns true at once.
    void Open() {
        std::lock_guard l(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns true once the latch is open, or false after the limit (20 s by default) if it never
    // opens.
    bool Wait(std::chrono::milliseconds limit = 20s) {
        std::unique_lock l(m_mutex);
        return m_changed.wait_for(l, limit, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// The worker's side of the window: holds the download at one progress position (after
// the record that gives it) until the test lets it go on.
class GateForm : public test::MemoryForm {
public:
    // Window passes -1 when a test needs no gate.
    explicit GateForm(int position = -1) : m_position(position) {}
    void SetProgress(int id, int position) override {
        MemoryForm::SetProgress(id, position);
        // The exchange makes the gate hold only at the first call with this position. Opening
        // reached before blocking on release tells the test exactly where the worker thread is
        // held.
        if (id == ctl::LogProgress && position == m_position && !m_used.exchange(true)) {
            reached.Open();
            release.Wait();
        }
    }
    Latch reached;
    Latch release;

private:
    int m_position;
    std::atomic<bool> m_used{false};
};

// Record i is a fix on 2014-02-07 at 10:00 plus i seconds, split into minutes and seconds. For
// example, record 61 is 10:01:01.
sim::SimState LogOf(int records) {
    sim::SimState state = sim::FactoryState();
    for (int i = 0; i < records; ++i) {
        state.log.push_back(sim::EncodeLogRecord(Fix(2014, 2, 7, 10, i / 60, i % 60)));
    }
    return state;
}

// The log tasks on the simulated tracker and virtual clock, with the window and the
// worker's side of it as separate forms, so a test can tell who did what.
struct Window {
    // Resets both global done flags, so a flag raised by an earlier test does not count. Members
    // are built in declaration order and tasks comes last, so every form, the table and the rig
    // exist before LogTasks refers to them.
    explicit Window(sim::SimState state = sim::FactoryState(), int gate = -1, size_t captions = 4)
        : rig(std::move(state)),
          worker(gate),
          table(test::ButtonTable(captions)),
          tasks(rig.Link(), window, worker, rig.ui, table) {
        g_logDownloadDone.store(0);
        g_logEraseDone.store(0);
    }
    ~Window() {
        worker.release.Open();  // never leave a worker held when a test ends early
        // Shutdown runs before the members are destroyed, so no worker thread touches a form after
        // this point.
        tasks.Shutdown();
    }

    void Download() {
        // The queued path answers the save dialog; without it the dialog is cancelled and the
        // worker ends at once.
        rig.ui.QueueDialogAnswer(file);
        tasks.OnGetGpsLog();
    }
    bool Enabled(int id) { return window.IsEnabled(id); }
    std::u16string Caption(int id) { return window.GetText(id); }
    bool TimerRunning(int handle) {
        // Timer handles count from 1 as positions in the window's list of started timers, whatever
        // id a timer was given.
        return window.Timers().at(static_cast<size_t>(handle - 1)).running;
    }
    // Counts the payloads sent with the given group byte. The tests use 4 to check that no erase
    // command was sent.
    size_t Sent(uint8_t group) {
        size_t n = 0;
        for (const auto& p : rig.SentPayloads()) {
            n += p[payload::kGroup] == group;
        }
        return n;
    }

    test::TempDir dir;
    std::filesystem::path file = dir.File("log.csv");
    test::SimRig rig;
    test::MemoryForm window;
    GateForm worker;
    CLangTable table;
    LogTasks tasks;
};

// ---- starting a task ----

// A form that writes each call it gets into a log shared with another form.
class LoggingForm : public test::MemoryForm {
public:
    LoggingForm(std::string who, std::mutex& mutex, std::vector<std::string>& log)
        : m_who(std::move(who)), m_mutex(mutex), m_log(log) {}
    // Its result is appended to each entry. Log calls it while holding the shared mutex, so it
    // must not take that mutex itself.
    std::function<std::string()> state;  // appended to each entry

    void SetEnabled(int id, bool enabled) override {
        Log("enable " + std::to_string(id) + " " + std::to_string(enabled));
        MemoryForm::SetEnabled(id, enabled);
    }
    int StartTimer(int id, int periodMs) override {
        Log("timer " + std::to_string(id) + " " + std::to_string(periodMs));
        return MemoryForm::StartTimer(id, periodMs);
    }

private:
    void Log(const std::string& what) {
        std::lock_guard l(m_mutex);
        m_log.push_back(m_who + " " + what + (state ? " " + state() : ""));
    }
    std::string m_who;
    std::mutex& m_mutex;
    std::vector<std::string>& m_log;
};

// Entry 0 still shows the old flag, total and current, so the timer starts before anything is
// cleared. Entry 1 shows them cleared, so clearing comes before the first disable. Entries 2 to 6
// are further window disables, and only then does the worker's first call appear. The timer has id
// 2 (every 50 ms) and handle 1, being the first one started.
TEST(LogTasks, DownloadClickStartsTimerThenClearsStateThenDisablesThenStartsTheWorker) {
    test::SimRig rig(LogOf(1));
    std::mutex mutex;
    std::vector<std::string> log;
    LoggingForm window("W", mutex, log);
    LoggingForm worker("T", mutex, log);
    CLangTable table = test::ButtonTable();
    LogTasks tasks(rig.Link(), window, worker, rig.ui, table);
    window.state = [&] {
        return "flag=" + std::to_string(g_logDownloadDone.load()) +
               " total=" + std::to_string(tasks.m_logTotal.load()) +
               " current=" + std::to_string(tasks.m_logCurrent.load());
    };
    g_logDownloadDone.store(1);
    tasks.m_logTotal.store(7);
    tasks.m_logCurrent.store(3);

    tasks.OnGetGpsLog();  // the save dialog is cancelled: the worker ends at once
    // Waiting for the flag before Shutdown means the worker has finished with the forms before the
    // log is read.
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    tasks.Shutdown();

    std::lock_guard l(mutex);
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[0], "W timer 2 50 flag=1 total=7 current=3");
    EXPECT_EQ(log[1], "W enable 1003 0 flag=0 total=0 current=0");
    for (size_t i = 2; i < 7; ++i) {
        EXPECT_EQ(log[i].substr(0, 2), "W ") << log[i];
        EXPECT_NE(log[i].find(" 0 flag"), std::string::npos) << "disabled: " << log[i];
    }
    EXPECT_EQ(log[7], "T enable 1003 0") << "the worker starts after the handler's steps";
    EXPECT_EQ(tasks.m_downloadTimerId, 1);
}

// The erase timer has id 1 and ticks every 1000 ms. Once the flag is up, one tick with id 1 gives
// the button back with its caption, stops the timer and ends the task, and the tracker's log is
// then empty.
TEST(LogTasks, EraseClickStartsTimerOneEverySecondAndDisablesItsButton) {
    Window w(LogOf(1));
    g_logEraseDone.store(1);
    w.tasks.OnEraseGpsLog();
    ASSERT_EQ(w.window.Timers().size(), 1u);
    EXPECT_EQ(w.window.Timers()[0].id, 1);
    EXPECT_EQ(w.window.Timers()[0].periodMs, 1000);
    EXPECT_EQ(w.tasks.m_eraseTimerId, 1);
    EXPECT_FALSE(w.Enabled(ctl::EraseGpsLogButton));
    EXPECT_TRUE(w.tasks.IsRunning());
    ASSERT_TRUE(test::WaitForFlag(g_logEraseDone));
    w.tasks.OnTimer(1);
    EXPECT_TRUE(w.Enabled(ctl::EraseGpsLogButton));
    EXPECT_EQ(w.Caption(ctl::EraseGpsLogButton), u"Erase GPS Log");
    EXPECT_FALSE(w.TimerRunning(1));
    EXPECT_FALSE(w.tasks.IsRunning());
    EXPECT_TRUE(w.rig.tracker.State().log.empty());
}

// ---- the download's percentage ----

struct PercentCase {
    const char* name;
    int records;
    // The percentage shown is not simply this position: with 100 records, position 57 shows "56
    // %".
    int gate;  // progress position after the record being fetched when the timer ticks
    std::u16string caption;
};
void PrintTo(const PercentCase& c, std::ostream* os) {
    *os << c.name;
}

class DownloadPercentTimerTest : public ::testing::TestWithParam<PercentCase> {};

// The gate holds the worker while one tick shows a percentage on the still-disabled button. After
// release and the flag, a second tick shows "100 %" and then restores the caption, re-enables the
// button and stops the timer.
TEST_P(DownloadPercentTimerTest, TimerShowsThePercentageThenPutsTheCaptionBack) {
    Window w(LogOf(GetParam().records), GetParam().gate);
    w.Download();
    ASSERT_TRUE(w.worker.reached.Wait());
    w.tasks.OnTimer(2);
    EXPECT_EQ(w.Caption(ctl::GetGpsLogButton), GetParam().caption);
    EXPECT_FALSE(w.Enabled(ctl::GetGpsLogButton));
    EXPECT_TRUE(w.TimerRunning(w.tasks.m_downloadTimerId));

    w.worker.release.Open();
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    w.tasks.OnTimer(2);
    EXPECT_EQ(w.Caption(ctl::GetGpsLogButton), u"Get GPS Log");
    EXPECT_TRUE(w.Enabled(ctl::GetGpsLogButton));
    EXPECT_FALSE(w.TimerRunning(w.tasks.m_downloadTimerId));
    // The tick that sees the flag shows the percentage first, then the caption.
    const auto texts = w.window.Snapshot(ctl::GetGpsLogButton).textHistory;
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 2], u"100 %");
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadPercentTimerTest,
                         ::testing::Values(PercentCase{"OneOfOne", 1, 100, u"100 %"},
                                           PercentCase{"OneOfThree", 3, 33, u"33 %"},
                                           PercentCase{"FiftySevenOfHundred", 100, 57, u"56 %"}),
                         [](const ::testing::TestParamInfo<PercentCase>& c) {
                             return c.param.name;
                         });

// One tick comes before the flag, and two come after it. The button's only text is its restored
// caption, and the file holds only the CSV header.
TEST(LogTasks, EmptyLogNeverShowsAPercentage) {
    Window w(LogOf(0));
    w.Download();
    w.tasks.OnTimer(2);
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    w.tasks.OnTimer(2);
    w.tasks.OnTimer(2);
    EXPECT_EQ(w.window.Snapshot(ctl::GetGpsLogButton).textHistory,
              (std::vector<std::u16string>{u"Get GPS Log"}));
    EXPECT_EQ(test::ReadBytes(w.file), std::string(kCsvHeader));
}

// ---- one command at a time ----

TEST(LogTasks, WhileTheDownloadRunsEveryOtherDeviceCommandIsUnavailable) {
    // A gate at 50 with two records holds the worker partway through the download, while it still
    // owns the command sequence.
    Window w(LogOf(2), /*gate=*/50);
    w.Download();
    ASSERT_TRUE(w.worker.reached.Wait());

    for (int id : kOtherCommands) {
        EXPECT_FALSE(w.Enabled(id)) << id;
    }
    EXPECT_FALSE(w.Enabled(ctl::EraseGpsLogButton));
    EXPECT_FALSE(TryLockSequence(w.rig.areas).owns_lock()) << "the task holds the sequence";
    EXPECT_TRUE(w.tasks.IsRunning());

    // Clicks that reach the handlers anyway are refused.
    w.tasks.OnEraseGpsLog();
    w.tasks.OnGetGpsLog();
    // Both refused clicks started no timer, so the download's timer is still the only one.
    EXPECT_EQ(w.window.Timers().size(), 1u);

    w.worker.release.Open();
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    // The worker gives back only its own button, through the worker's form. The other commands
    // come back on the window's next tick.
    EXPECT_TRUE(w.worker.IsEnabled(ctl::GetGpsLogButton)) << "the worker enables its button";
    EXPECT_FALSE(w.Enabled(ctl::GetParameterButton)) << "the rest waits for the timer";
    w.tasks.OnTimer(2);
    for (int id : kOtherCommands) {
        EXPECT_TRUE(w.Enabled(id)) << id;
    }
    EXPECT_TRUE(w.Enabled(ctl::EraseGpsLogButton));
    EXPECT_TRUE(TryLockSequence(w.rig.areas).owns_lock());
    EXPECT_EQ(w.Sent(4), 0u) << "no erase command was sent";
}

TEST(LogTasks, WhileTheEraseRunsEveryOtherDeviceCommandIsUnavailable) {
    // With the tracker unplugged, the erase shows a connect failure. The message callback blocks
    // the worker until the test closes it, which holds the erase partway through.
    Window w;
    w.rig.backend.Unplug("sim/tracker0");
    Latch shown;
    Latch closed;
    w.rig.ui.OnMessage([&](const std::u16string&) {
        shown.Open();
        closed.Wait();
    });
    w.tasks.OnEraseGpsLog();
    ASSERT_TRUE(shown.Wait());

    for (int id : kOtherCommands) {
        EXPECT_FALSE(w.Enabled(id)) << id;
    }
    EXPECT_FALSE(w.Enabled(ctl::GetGpsLogButton));
    w.tasks.OnGetGpsLog();
    w.tasks.OnEraseGpsLog();
    EXPECT_EQ(w.window.Timers().size(), 1u) << "both clicks refused";

    closed.Open();
    ASSERT_TRUE(test::WaitForFlag(g_logEraseDone));
    w.tasks.OnTimer(1);
    for (int id : kOtherCommands) {
        EXPECT_TRUE(w.Enabled(id)) << id;
    }
    EXPECT_TRUE(w.Enabled(ctl::GetGpsLogButton));
    // The only UI event is the erase's message, so no save dialog was opened.
    EXPECT_TRUE(w.rig.ui.Events().size() == 1u) << "no save dialog: the download never ran";
}

// Ticks with unknown ids, and with the id of an erase that is not running, must leave the button
// and the download timer as they were.
TEST(LogTasks, TimerIdsOtherThanOneAndTwoChangeNothing) {
    Window w(LogOf(2), /*gate=*/50);
    w.Download();
    ASSERT_TRUE(w.worker.reached.Wait());
    const auto before = w.window.Snapshot(ctl::GetGpsLogButton);
    w.tasks.OnTimer(0);
    w.tasks.OnTimer(3);
    w.tasks.OnTimer(1);  // no erase is running
    const auto after = w.window.Snapshot(ctl::GetGpsLogButton);
    EXPECT_EQ(after.textHistory, before.textHistory);
    EXPECT_EQ(after.enabledHistory, before.enabledHistory);
    EXPECT_TRUE(w.TimerRunning(w.tasks.m_downloadTimerId));
}

// A second click is accepted as soon as the flag is up, before any tick, and it starts a second
// timer. Both downloads read the same log, so the two files match.
TEST(LogTasks, ADownloadMayStartAgainOnceTheFlagIsUpEvenBeforeTheTick) {
    Window w(LogOf(1));
    w.Download();
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    const auto second = w.dir.File("second.csv");
    w.rig.ui.QueueDialogAnswer(second);
    w.tasks.OnGetGpsLog();
    EXPECT_EQ(w.window.Timers().size(), 2u);
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    w.tasks.OnTimer(2);
    EXPECT_TRUE(w.Enabled(ctl::GetGpsLogButton));
    EXPECT_EQ(test::ReadBytes(w.file), test::ReadBytes(second));
    EXPECT_GT(test::ReadBytes(second).size(), kCsvHeader.size());
}

// The window and the worker's side as one form, as on the screen. It holds the download's
// worker just after it has given its button back, until the window next looks at that
// button: a click then reaches the handler while the worker has still to raise its flag.
class HandBackForm : public test::MemoryForm {
public:
    // On the first call that enables the download button from a thread other than the window's,
    // the worker is held. It stays held until the window's thread next asks whether that button is
    // enabled.
    void SetEnabled(int id, bool enabled) override {
        MemoryForm::SetEnabled(id, enabled);
        if (id == ctl::GetGpsLogButton && enabled && std::this_thread::get_id() != m_window &&
            !m_held.exchange(true)) {
            handedBack.Open();
            looked.Wait();
        }
    }
    bool IsEnabled(int id) override {
        const bool enabled = MemoryForm::IsEnabled(id);
        if (id == ctl::GetGpsLogButton && std::this_thread::get_id() == m_window) {
            looked.Open();
        }
        return enabled;
    }
    Latch handedBack;
    Latch looked;

private:
    // Taken when the form is built on the test's thread, which plays the window's thread.
    const std::thread::id m_window = std::this_thread::get_id();
    std::atomic<bool> m_held{false};
};

TEST(LogTasks, AClickOnTheButtonItsWorkerGaveBackStartsTheNextDownloadBeforeTheFlag) {
    test::SimRig rig(LogOf(2));
    HandBackForm form;
    CLangTable table = test::ButtonTable();
    test::TempDir dir;
    LogTasks tasks(rig.Link(), form, form, rig.ui, table);
    // The destructor runs even if an ASSERT returns early. It frees the held worker before
    // Shutdown, and it is declared after tasks, so it runs before tasks is destroyed.
    struct Release {
        HandBackForm& form;
        LogTasks& tasks;
        ~Release() {
            form.looked.Open();  // never leave the worker held when the test ends early
            tasks.Shutdown();
        }
    } release{form, tasks};

    rig.ui.QueueDialogAnswer(dir.File("first.csv"));
    tasks.OnGetGpsLog();
    ASSERT_TRUE(form.handedBack.Wait());
    // The worker has given its button back but has not yet raised its flag.
    ASSERT_EQ(g_logDownloadDone.load(), 0) << "the worker is held before its flag";

    rig.ui.QueueDialogAnswer(dir.File("second.csv"));
    tasks.OnGetGpsLog();  // the user's click on the enabled button
    EXPECT_EQ(form.Timers().size(), 2u) << "the click was taken, not dropped";
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    tasks.OnTimer(2);
    EXPECT_TRUE(form.IsEnabled(ctl::GetGpsLogButton));
    EXPECT_EQ(form.GetText(ctl::GetGpsLogButton), u"Get GPS Log");
    EXPECT_FALSE(tasks.IsRunning());
    EXPECT_EQ(rig.ui.Events().size(), 2u) << "two save dialogs, no message";
    EXPECT_GT(test::ReadBytes(dir.File("second.csv")).size(), kCsvHeader.size());
    EXPECT_EQ(test::ReadBytes(dir.File("first.csv")), test::ReadBytes(dir.File("second.csv")));
}

// ---- a caption the text table lacks ----

TEST(LogTasks, MissingDownloadCaptionLeavesTheButtonToItsWorker) {
    // With only two captions, the table lacks the entry the download's last tick reads. That tick
    // throws after stopping the timer and after showing "100 %", and the window never enables the
    // button, although the worker has. A later tick does nothing.
    Window w(LogOf(1), -1, /*captions=*/2);
    w.Download();
    ASSERT_TRUE(test::WaitForFlag(g_logDownloadDone));
    EXPECT_THROW(w.tasks.OnTimer(2), LangEntryMissing);
    EXPECT_FALSE(w.TimerRunning(w.tasks.m_downloadTimerId)) << "stopped before the entry is read";
    EXPECT_EQ(w.Caption(ctl::GetGpsLogButton), u"100 %");
    EXPECT_EQ(w.window.Snapshot(ctl::GetGpsLogButton).enabledHistory, (std::vector<bool>{false}))
        << "the timer does not enable it";
    EXPECT_TRUE(w.worker.IsEnabled(ctl::GetGpsLogButton));
    EXPECT_TRUE(w.Enabled(ctl::GetParameterButton)) << "the other commands come back";
    EXPECT_NO_THROW(w.tasks.OnTimer(2)) << "a late tick of the ended task does nothing";
}

TEST(LogTasks, MissingEraseCaptionLeavesTheButtonDisabled) {
    // With three captions, the erase's caption is missing. The tick throws with the timer already
    // stopped, the erase button stays disabled with an empty caption, and the download button
    // stays enabled.
    Window w(LogOf(1), -1, /*captions=*/3);
    w.tasks.OnEraseGpsLog();
    ASSERT_TRUE(test::WaitForFlag(g_logEraseDone));
    EXPECT_THROW(w.tasks.OnTimer(1), LangEntryMissing);
    EXPECT_FALSE(w.TimerRunning(w.tasks.m_eraseTimerId));
    EXPECT_FALSE(w.Enabled(ctl::EraseGpsLogButton));
    EXPECT_TRUE(w.Caption(ctl::EraseGpsLogButton).empty());
    EXPECT_TRUE(w.Enabled(ctl::GetGpsLogButton));
}

// ---- the erase on the screen ----

TEST(LogTasks, EraseWithoutTrackerGivesTheButtonBackOnlyAfterTheMessageWasClosed) {
    // While the message is still shown, the flag is down, so a tick leaves the button disabled.
    // Only after the message is closed does a tick give it back with its caption.
    Window w;
    w.rig.backend.Unplug("sim/tracker0");
    Latch shown;
    Latch closed;
    w.rig.ui.OnMessage([&](const std::u16string&) {
        shown.Open();
        closed.Wait();
    });
    w.tasks.OnEraseGpsLog();
    ASSERT_TRUE(shown.Wait());
    w.tasks.OnTimer(1);
    EXPECT_FALSE(w.Enabled(ctl::EraseGpsLogButton)) << "the message is still shown";
    EXPECT_EQ(g_logEraseDone.load(), 0);

    closed.Open();
    ASSERT_TRUE(test::WaitForFlag(g_logEraseDone));
    w.tasks.OnTimer(1);
    EXPECT_TRUE(w.Enabled(ctl::EraseGpsLogButton));
    EXPECT_EQ(w.Caption(ctl::EraseGpsLogButton), u"Erase GPS Log");
    EXPECT_EQ(w.rig.ui.Messages(), (std::vector<std::u16string>{u"USB CONNECT FAILURE"}));
    EXPECT_TRUE(w.worker.Snapshot(ctl::EraseGpsLogButton).enabledHistory.empty())
        << "the erase worker never touches the window";
}

// No group 4 command is answered, so the erase raises its flag only once the virtual clock has
// passed 120000 ms. Until a tick, the button stays disabled, and no message is shown.
TEST(LogTasks, SilentTrackerKeepsTheEraseButtonDisabledForTwoFullTimeOuts) {
    sim::SimState state = LogOf(1);
    state.faults.rules.push_back({.kind = sim::FaultKind::NoReply, .group = 4});
    Window w(state);
    w.tasks.OnEraseGpsLog();
    ASSERT_TRUE(test::WaitForFlag(g_logEraseDone));
    EXPECT_GE(w.rig.NowMs(), 120000u);
    EXPECT_FALSE(w.Enabled(ctl::EraseGpsLogButton));
    w.tasks.OnTimer(1);
    EXPECT_TRUE(w.Enabled(ctl::EraseGpsLogButton));
    EXPECT_TRUE(w.rig.ui.Events().empty());
}

// ---- closing the window while a task runs ----

// The simulated tracker on the real clock, where a reply wait really waits.
struct RealTimeWindow {
    // Unlike Window, the backend's clock is the real one, so reply waits really take their time.
    // Members are built in declaration order with tasks last. There is no destructor, so each test
    // calls Shutdown itself.
    explicit RealTimeWindow(sim::SimState state)
        : tracker(std::move(state)),
          backend(nullptr, false),
          tasks(DeviceLink{backend, backend.GetClock(), areas}, window, worker, ui, table) {
        backend.AddTracker(tracker);
        g_logDownloadDone.store(0);
        g_logEraseDone.store(0);
    }
    // Waits until the tracker has taken `n` commands.
    bool WaitForCommands(uint64_t n) {
        // Polls every millisecond and gives up after 20 s on the real clock.
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (tracker.CommandsTaken() < n) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // How long Shutdown took.
    std::chrono::milliseconds TimedShutdown() {
        const auto start = std::chrono::steady_clock::now();
        tasks.Shutdown();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    }

    test::TempDir dir;
    sim::SimTracker tracker;
    sim::SimBackend backend;
    CommandAreas areas;
    test::MemoryForm window;
    test::MemoryForm worker;
    test::RecordingUi ui;
    CLangTable table = test::ButtonTable();
    LogTasks tasks;
};

TEST(LogTasksShutdown, StopsADownloadWaitingForAReplyAndKeepsEveryLineWritten) {
    sim::SimState state = LogOf(5);
    // The tracker answers the record count and the first three records, but not the fourth record
    // request. So three lines reach the file before the stop.
    state.faults.rules.push_back({.kind = sim::FaultKind::NoReply, .group = 3, .op = 1, .from = 4});
    RealTimeWindow w(state);
    const auto file = w.dir.File("log.csv");
    w.ui.QueueDialogAnswer(file);
    w.tasks.OnGetGpsLog();
    ASSERT_TRUE(w.WaitForCommands(5));  // the count and four records, the last unanswered

    // The reply wait lasts 2000 ms unless the stop ends it.
    EXPECT_LT(w.TimedShutdown(), 1500ms);
    EXPECT_EQ(g_logDownloadDone.load(), 1);
    EXPECT_EQ(test::ReadBytes(file), std::string(kCsvHeader) +
                                         "1,T,2014/02/07,10:00:00,22.629999,N,120.300003,E,12.5m,"
                                         "90.00,3.2km/h\r\n"
                                         "2,T,2014/02/07,10:00:01,22.629999,N,120.300003,E,12.5m,"
                                         "90.00,3.2km/h\r\n"
                                         "3,T,2014/02/07,10:00:02,22.629999,N,120.300003,E,12.5m,"
                                         "90.00,3.2km/h\r\n");
    EXPECT_TRUE(w.ui.Messages().empty()) << "a stop asked for by the user is no failure";
    EXPECT_EQ(w.tracker.CommandsTaken(), 5u) << "nothing is sent after the stop";

    // Nothing reaches either form once Shutdown has returned, and no task starts again.
    const auto before = w.worker.Snapshot(ctl::GetGpsLogButton);
    w.tasks.OnGetGpsLog();
    w.tasks.OnEraseGpsLog();
    std::this_thread::sleep_for(20ms);  // looking for nothing: can miss a late call, never fail
    EXPECT_EQ(w.worker.Snapshot(ctl::GetGpsLogButton).enabledHistory, before.enabledHistory);
    // The clicks after Shutdown started no timer, so only the first download's timer is listed.
    EXPECT_EQ(w.window.Timers().size(), 1u);
}

TEST(LogTasksShutdown, StopsAnEraseInTheMiddleOfItsMinuteWait) {
    sim::SimState state = LogOf(1);
    state.faults.rules.push_back({.kind = sim::FaultKind::NoReply, .group = 4});
    RealTimeWindow w(state);
    w.tasks.OnEraseGpsLog();
    ASSERT_TRUE(w.WaitForCommands(1));
    // The limit is half of the minute wait, so it passes only if the stop cuts that wait short.
    EXPECT_LT(w.TimedShutdown(), 30000ms);
    EXPECT_EQ(g_logEraseDone.load(), 1);
    EXPECT_EQ(w.tracker.CommandsTaken(), 1u) << "the erase wait is not sent after the stop";
    EXPECT_TRUE(w.ui.Events().empty());
}

// Shutdown with no task returns at once, can be called again, and afterwards refuses any click.
TEST(LogTasksShutdown, WithoutATaskReturnsAtOnceAndMayBeRepeated) {
    Window w;
    w.tasks.Shutdown();
    w.tasks.Shutdown();
    EXPECT_FALSE(w.tasks.IsRunning());
    w.tasks.OnGetGpsLog();
    EXPECT_TRUE(w.window.Timers().empty());
}

}  // namespace
}  // namespace quarnel
