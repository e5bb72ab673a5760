// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening for transfers a path that is no HID device. A tracker unplugged between the
// open of its node and the check that it is a HID device looks like this, and it killed
// the process once (hidapi 0.13 used its freed device); it must fail like any other open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device/hidapi_backend.h"
#include "support/row_name.h"

namespace quarnel {
namespace {

using test::PrintTo;

struct NotAHidDevice {
    std::string name;
    std::string path;  // empty: a regular file made for the case
};

class HidapiOpen : public testing::TestWithParam<NotAHidDevice> {
protected:
    void SetUp() override {
        path = GetParam().path;
        if (path.empty()) {
            path = (std::filesystem::path(testing::TempDir()) / "not-a-hid-device").string();
            std::ofstream(path) << std::string(65, '\0');
        }
    }
    void TearDown() override {
        if (GetParam().path.empty()) {
            std::filesystem::remove(path);
        }
    }
    std::string path;
};

TEST_P(HidapiOpen, IsRefusedForEitherDirectionAndTheBackendGoesOn) {
    std::unique_ptr<HidBackend> backend = MakeHidapiBackend();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(backend->Open(path, HidAccess::Read), nullptr) << path;
        EXPECT_EQ(backend->Open(path, HidAccess::Write), nullptr) << path;
    }
    // Nothing was enumerated, so not even a probe finds it.
    EXPECT_EQ(backend->Open(path, HidAccess::None), nullptr) << path;
}

INSTANTIATE_TEST_SUITE_P(NotAHidDevice, HidapiOpen,
                         testing::Values(NotAHidDevice{"CharacterDevice", "/dev/null"},
                                         NotAHidDevice{"RegularFile", ""},
                                         NotAHidDevice{"MissingPath", "/nonexistent/hidraw0"}),
                         test::RowName());

}  // namespace
}  // namespace quarnel
