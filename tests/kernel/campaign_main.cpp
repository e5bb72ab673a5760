// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The random fault campaign on the real USB stack (scripts/kernel-test.sh --campaign N
// [--seed S]): N trials, each a command, a moment and a fault chosen from the seed, run in
// the test machine. Prints one line per trial, every failure with the seed and trial that
// replay it, and a table of the trials by command and fault.
//
// Usage: kernel_campaign --trials N [--seed S] [--from K] [--repeat R] [--folder DIR]
//                        [--keep-failed DIR]
//   --from K starts at trial K (a failure is replayed with --trials 1 --from K).
//   --repeat R runs each trial R times: a failure that hangs on a race may need several
//   runs of its trial to show again.
//   --folder DIR holds the trials' files (each trial's is removed when it passed);
//   --keep-failed DIR receives the files of each failed trial (outside the machine).
// Exit status: 0 every trial passed, 1 one failed, 2 usage, 3 not in the test machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/campaign_leftovers.h"
#include "kernel/campaign_trial.h"
#include "kernel/gadget_host.h"

namespace {

using namespace quarnel::test;

struct Cell {
    int trials = 0;
    int failed = 0;
    std::map<std::string, int> outcomes;
    long long longestMs = 0;
};

void PrintTable(const std::map<std::pair<int, int>, Cell>& cells) {
    std::printf("\n%-9s %-7s %6s %6s %9s  %s\n", "command", "fault", "trials", "failed", "longest",
                "outcomes");
    long long longest = 0;
    for (const auto& [key, cell] : cells) {
        std::string outcomes;
        for (const auto& [outcome, count] : cell.outcomes) {
            outcomes += (outcomes.empty() ? "" : "; ") + std::to_string(count) + "x " + outcome;
        }
        std::printf("%-9s %-7s %6d %6d %7.1f s  %s\n",
                    CommandName(static_cast<CampaignCommand>(key.first)),
                    FaultName(static_cast<CampaignFault>(key.second)), cell.trials, cell.failed,
                    static_cast<double>(cell.longestMs) / 1000, outcomes.c_str());
        longest = std::max(longest, cell.longestMs);
    }
    std::printf("longest time to end: %.1f s\n", static_cast<double>(longest) / 1000);
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --trials N [--seed S] [--from K] [--repeat R] [--folder DIR] "
                 "[--keep-failed DIR]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t trials = 0;
    uint64_t seed = std::random_device{}() | uint64_t{std::random_device{}()} << 32;
    uint64_t from = 1;
    uint64_t repeat = 1;
    std::string folder = "/tmp/campaign";
    std::string keepFailed;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--trials") {
            trials = std::stoull(value);
        } else if (option == "--seed") {
            seed = std::stoull(value);
        } else if (option == "--from") {
            from = std::stoull(value);
        } else if (option == "--repeat") {
            repeat = std::stoull(value);
        } else if (option == "--folder") {
            folder = value;
        } else if (option == "--keep-failed") {
            keepFailed = value;
        } else {
            return Usage(argv[0]);
        }
    }
    if (argc % 2 == 0 || from == 0 || repeat == 0) {
        return Usage(argv[0]);
    }
    if (const char* why = GadgetHost::SkipReason()) {
        std::fprintf(stderr, "kernel_campaign: %s\n", why);
        return 3;
    }
    std::printf("fault campaign: %llu trials from trial %llu, seed %llu\n",
                static_cast<unsigned long long>(trials), static_cast<unsigned long long>(from),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    ClearLeftovers();
    Campaign campaign(folder);
    std::string error;
    if (!campaign.Prepare(error)) {
        std::fprintf(stderr, "kernel_campaign: %s\n", error.c_str());
        return 1;
    }

    std::map<std::pair<int, int>, Cell> cells;
    std::vector<uint64_t> failures;
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t run = 0; run < trials * repeat; ++run) {
        const uint64_t number = from + run / repeat;
        const Trial trial = PlanTrial(seed, number, campaign.Counts());
        const TrialEnd end = campaign.Run(trial);
        Cell& cell = cells[{static_cast<int>(trial.command), static_cast<int>(trial.fault)}];
        ++cell.trials;
        ++cell.outcomes[end.outcome];
        cell.longestMs = std::max<long long>(cell.longestMs, end.took.count());
        std::printf("trial %llu: %s: %s in %.1f s: %s\n", static_cast<unsigned long long>(number),
                    Describe(trial).c_str(), end.outcome.c_str(),
                    static_cast<double>(end.took.count()) / 1000,
                    end.problems.empty() ? "pass" : "FAIL");
        if (!end.problems.empty()) {
            ++cell.failed;
            failures.push_back(number);
            for (const std::string& problem : end.problems) {
                std::printf("  %s\n", problem.c_str());
            }
            if (!keepFailed.empty()) {
                const std::string name = "trial-" + std::to_string(number);
                std::error_code ec;
                std::filesystem::create_directories(keepFailed, ec);
                std::filesystem::copy(std::filesystem::path(folder) / name,
                                      std::filesystem::path(keepFailed) / name,
                                      std::filesystem::copy_options::recursive, ec);
                std::printf("  its files: %s/%s\n", keepFailed.c_str(), name.c_str());
            }
            std::printf("  replay: scripts/kernel-test.sh --campaign 1 --seed %llu --from %llu\n",
                        static_cast<unsigned long long>(seed),
                        static_cast<unsigned long long>(number));
        }
        std::fflush(stdout);
    }
    PrintTable(cells);
    const auto minutes =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::printf("%llu trials in %lld s, seed %llu: %zu failed\n",
                static_cast<unsigned long long>(trials * repeat), static_cast<long long>(minutes),
                static_cast<unsigned long long>(seed), failures.size());
    for (uint64_t number : failures) {
        std::printf("FAILED trial %llu (seed %llu)\n", static_cast<unsigned long long>(number),
                    static_cast<unsigned long long>(seed));
    }
    return failures.empty() ? 0 : 1;
}
