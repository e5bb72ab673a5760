// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// quarnel-usb-tracker: the simulated tracker as a real USB HID device, through the Linux
// USB gadget framework. See docs/usb-tracker.md.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gadget/config_tree.h"
#include "gadget/device_controllers.h"
#include "gadget/device_node.h"
#include "gadget/report_loop.h"
#include "gadget/tracker_gadget.h"
#include "gadget/usb_tracker_options.h"
#include "sim/sim_state.h"
#include "sim/sim_tracker.h"

namespace {

using namespace quarnel;

// Exit statuses: 0 for a stop or help, 1 for a failure while serving, 2 for bad options, 3 when no
// gadget or controller is available, and 4 for the state or transcript files.
constexpr int kStatusStopped = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusNoGadget = 3;
constexpr int kStatusFile = 4;

// The node appears once the kernel has bound the function; give a slow machine time.
constexpr auto kNodeWait = std::chrono::seconds(10);

// Shared with the signal handler. g_loop points at a loop only while that loop's Run may be going.
std::atomic<bool> g_stop{false};
std::atomic<gadget::ReportLoop*> g_loop{nullptr};

// The handler only sets a flag and calls Stop, which writes the loop's event.
extern "C" void OnStopSignal(int) {
    g_stop = true;
    if (gadget::ReportLoop* loop = g_loop.load()) {
        loop->Stop();
    }
}

// The same handler serves INT, TERM and HUP. No SA_RESTART flag is set.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Returns `status`, so a caller can print and exit in one `return Fail(...)`.
int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "quarnel-usb-tracker: %s\n", message.c_str());
    return status;
}

// Sleeps in short steps until `done` holds, the time is up or a stop signal came.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit) {
    // `done` is tested before the stop flag, so a condition already met wins. Between tests it
    // sleeps 20 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (g_stop || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Serves `tracker` on the bound gadget until the tracker unplugs itself, a stop signal or a
// failure.
gadget::ReportLoop::End ServeBound(sim::SimTracker& tracker, gadget::TrackerGadget& usb,
                                   const std::string& udc, bool again, int64_t& replugAfterMs,
                                   int& status) {
    std::string error;
    unsigned major = 0;
    unsigned minor = 0;
    if (!usb.DeviceNumber(major, minor, error)) {
        status = Fail(kStatusFailed, error);
        return gadget::ReportLoop::End::Failed;
    }
    std::optional<std::filesystem::path> node;
    // The lambda stores the result in `node` and returns it. An engaged optional counts as done.
    if (!WaitFor([&] { return (node = gadget::FindDeviceNode("/dev", "hidg", major, minor)); },
                 kNodeWait)) {
        // A stop during the wait gives status 0 but End::Failed, so Serve returns at once instead
        // of plugging in again.
        status = g_stop ? kStatusStopped
                        : Fail(kStatusFailed, "no /dev/hidg node for the HID function (" +
                                                  std::to_string(major) + ":" +
                                                  std::to_string(minor) + ") appeared");
        return gadget::ReportLoop::End::Failed;
    }
    const int fd = ::open(node->c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        status = Fail(kStatusFailed, "cannot open " + node->string());
        return gadget::ReportLoop::End::Failed;
    }
    if (again) {
        std::printf("quarnel-usb-tracker: plugged in again on %s\n", node->c_str());
    } else {
        std::printf(
            "quarnel-usb-tracker: serving the simulated tracker (051a:511b) on %s through "
            "%s; Ctrl+C ends\n",
            node->c_str(), udc.c_str());
    }
    std::fflush(stdout);

    // g_loop is set before g_stop is tested, so a signal either reaches the loop through g_loop or
    // is caught here. An event written before Run makes Run return Stopped on its first poll.
    gadget::ReportLoop loop(tracker, fd);
    g_loop = &loop;
    if (g_stop) {
        loop.Stop();  // a signal that came before the loop was there
    }
    const gadget::ReportLoop::End end = loop.Run();
    // Cleared before the loop is destroyed, so a later signal never reaches a dead object.
    g_loop = nullptr;
    if (end == gadget::ReportLoop::End::Unplugged) {
        replugAfterMs = loop.ReplugAfterMs();
        std::printf("quarnel-usb-tracker: unplugged after %llu commands\n",
                    static_cast<unsigned long long>(loop.ReportsTaken()));
        std::fflush(stdout);
    } else if (end == gadget::ReportLoop::End::Failed) {
        status = Fail(kStatusFailed, loop.FailureReason());
    }
    ::close(fd);
    return end;
}

// Serves `tracker` until a stop signal; the gadget is removed by the caller.
int Serve(sim::SimTracker& tracker, gadget::TrackerGadget& usb, const std::string& udc) {
    // Each round binds, serves and, only on Unplugged, unbinds and waits. A first bind failure
    // gives status 3, a later one gives 1.
    std::string error;
    for (bool again = false;; again = true) {
        if (!usb.Bind(udc, error)) {
            return Fail(again ? kStatusFailed : kStatusNoGadget, error);
        }
        int status = kStatusStopped;
        int64_t replugAfterMs = -1;
        if (ServeBound(tracker, usb, udc, again, replugAfterMs, status) !=
            gadget::ReportLoop::End::Unplugged) {
            return status;
        }
        // The state says the tracker is gone: the host sees it unplugged, until it is
        // plugged in again or the program is stopped.
        usb.Unbind(error);
        // -1 means never plugged in again: a year's wait, which in practice ends only with a stop
        // signal.
        const auto away = replugAfterMs < 0
                              ? std::chrono::milliseconds(std::chrono::hours(24 * 365))
                              : std::chrono::milliseconds(replugAfterMs);
        // With a condition that never holds, WaitFor is a sleep that a stop signal cuts short.
        // When the time is up, the next round binds again and `again` is true.
        WaitFor([] { return false; }, away);
        if (g_stop) {
            return kStatusStopped;
        }
    }
}

}  // namespace

// The steps run in order: options, signal handlers, tracker state, transcript, controller, gadget,
// serving, removal, then saving the state.
int main(int argc, char** argv) {
    std::string error;
    const auto options =
        gadget::ParseUsbTrackerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "quarnel-usb-tracker: %s\n\n%s", error.c_str(),
                     gadget::UsbTrackerHelp().c_str());
        return kStatusUsage;
    }
    if (options->help) {
        std::fputs(gadget::UsbTrackerHelp().c_str(), stdout);
        return kStatusStopped;
    }
    CatchStopSignals();

    // The demo state is used unless a state file is given. A file that fails to load ends the run
    // with 4 before any gadget exists.
    sim::SimTracker tracker(sim::DemoState());
    if (!options->statePath.empty()) {
        sim::SimState state;
        if (!sim::LoadSimState(options->statePath, state, error)) {
            return Fail(kStatusFile, error);
        }
        tracker.SetState(std::move(state));
    }
    std::ofstream transcript;
    std::mutex transcriptMutex;
    if (!options->transcriptPath.empty()) {
        transcript.open(options->transcriptPath, std::ios::app);
        if (!transcript) {
            return Fail(kStatusFile, "cannot open " + options->transcriptPath);
        }
        // The sink holds `transcript` and `transcriptMutex` by reference. It is cleared after
        // serving, before these locals go out of scope. Each line is flushed at once.
        tracker.SetTranscriptSink([&](const sim::TranscriptEntry& entry) {
            std::lock_guard lock(transcriptMutex);
            transcript << sim::TranscriptLine(entry) << '\n';
            transcript.flush();
        });
    }

    gadget::SystemConfigTree tree;
    const std::optional<std::string> udc =
        gadget::ChooseController(gadget::DeviceControllers(tree), options->udc, error);
    if (!udc) {
        return Fail(kStatusNoGadget, error);
    }
    gadget::GadgetSettings settings;
    // The controller's name is part of the folder name, so trackers on different controllers get
    // different folders, and it also serves as the serial number.
    settings.name = "quarnel-" + *udc;
    settings.serialNumber = *udc;
    int status = kStatusStopped;
    {
        // The block ends the gadget's life before the state is saved. Remove is called explicitly,
        // so the destructor's Remove then finds nothing left to do.
        gadget::TrackerGadget usb(tree, settings);
        if (!usb.Create(error)) {
            return Fail(kStatusNoGadget, error);
        }
        status = Serve(tracker, usb, *udc);
        usb.Remove();
    }
    tracker.SetTranscriptSink(nullptr);
    // The state is saved whatever status serving ended with. A failed save replaces that status
    // with 4.
    if (!options->saveStatePath.empty() &&
        !sim::SaveSimState(options->saveStatePath, tracker.State(), error)) {
        return Fail(kStatusFile, error);
    }
    return status;
}
