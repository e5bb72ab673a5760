// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kernel/campaign_leftovers.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gadget/config_tree.h"
#include "gadget/tracker_gadget.h"

namespace quarnel::test {

namespace {

namespace fs = std::filesystem;

// The programs of ours that run now: pid and name (as /proc/PID/comm has it, cut to 15).
std::vector<std::pair<pid_t, std::string>> OurPrograms() {
    // Each all-digit entry in /proc is a process id. The first line of its comm file is the
    // program name, cut by the kernel to 15 characters, which is why only the prefix
    // "quarnel-usb-tra" can be matched.
    std::vector<std::pair<pid_t, std::string>> found;
    std::error_code error;
    // With the error_code overload, an unreadable folder gives no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream comm(entry.path() / "comm");
        std::string program;
        std::getline(comm, program);
        // If a process ends between the listing and the read, its comm reads as empty and matches
        // neither name.
        if (program == "quarnelctl" || program.rfind("quarnel-usb-tra", 0) == 0) {
            found.emplace_back(static_cast<pid_t>(std::stol(name)), program);
        }
    }
    return found;
}

// Lists the names in `folder` that start with `prefix`; an empty prefix matches every name.
std::vector<std::string> Entries(const fs::path& folder, const std::string& prefix = "") {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

constexpr const char* kGadgets = "/sys/kernel/config/usb_gadget";

}  // namespace

std::vector<std::string> Leftovers() {
    std::vector<std::string> left;
    for (const auto& [pid, name] : OurPrograms()) {
        left.push_back("process " + std::to_string(pid) + " (" + name + ")");
    }
    for (const std::string& gadget : Entries(kGadgets)) {
        left.push_back("gadget " + gadget);
    }
    // The kernel takes nodes away a moment after their device: give it that moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> nodes;
    // Polls every 50 ms until both hidraw and hidg nodes are gone or 5 s have passed; whatever the
    // last poll found is reported.
    do {
        nodes = Entries("/dev", "hidraw");
        for (const std::string& node : Entries("/dev", "hidg")) {
            nodes.push_back(node);
        }
        if (nodes.empty()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    for (const std::string& node : nodes) {
        left.push_back("node /dev/" + node);
    }
    return left;
}

// Uses the gadget name "quarnel-" plus the UDC and the system configfs tree, so the removal takes
// the same path the gadget code itself takes.
bool RemoveLeftGadget(const std::string& udc, std::string& error) {
    gadget::SystemConfigTree tree;
    gadget::GadgetSettings settings;
    settings.name = "quarnel-" + udc;
    gadget::TrackerGadget leftover(tree, settings);
    return leftover.RemoveLeftover(error);
}

void ClearLeftovers() {
    for (const auto& [pid, name] : OurPrograms()) {
        ::kill(pid, SIGKILL);
    }
    // The pause gives the signals time to act before the processes are reaped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The 200 ms wait does not guarantee that the killed processes have ended, so /proc is listed
    // again; with WNOHANG, a pid that belongs to another parent or is still running returns at
    // once.
    for (const auto& [pid, name] : OurPrograms()) {
        ::waitpid(pid, nullptr, WNOHANG);  // reaped, when it is a child of this program
    }
    gadget::SystemConfigTree tree;
    // Each gadget is removed under its own configfs name. Errors are ignored, so a gadget that
    // stays behind shows up in the next Leftovers.
    for (const std::string& name : Entries(kGadgets)) {
        gadget::GadgetSettings settings;
        settings.name = name;
        gadget::TrackerGadget leftover(tree, settings);
        std::string error;
        leftover.RemoveLeftover(error);
    }
}

}  // namespace quarnel::test
