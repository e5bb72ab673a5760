// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A sanitiser names the frames of its reports only through llvm-symbolizer, which it looks
// for on PATH. Without it a report is a column of addresses: nobody can read it, and the
// suppressions in tests/tsan.supp and tests/lsan.supp, which match by function name, match
// nothing, so a known race in the C library fails the suite as if it were ours.

#include <gtest/gtest.h>
#include <sanitizer/common_interface_defs.h>

#include <string>

namespace {

[[gnu::noinline]] void FrameTheReportMustName() {
    __sanitizer_print_stack_trace();
}

TEST(SanitiserReports, NameTheFunctionsOfTheirFrames) {
    testing::internal::CaptureStderr();
    FrameTheReportMustName();
    const std::string report = testing::internal::GetCapturedStderr();

    EXPECT_NE(report.find("FrameTheReportMustName"), std::string::npos)
        << "the sanitiser's report names no function, so no suppression by name can match; "
           "install llvm-symbolizer (scripts/install-deps.sh sanitizers). The report:\n"
        << report;
}

}  // namespace
