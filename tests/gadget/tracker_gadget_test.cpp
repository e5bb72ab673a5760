// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Building the tracker's USB gadget in configfs, binding it and taking it down again, on
// a folder that behaves as configfs does.
#include "gadget/tracker_gadget.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include "gadget/configfs_folder.h"
#include "sim/report_descriptor.h"
#include "support/row_name.h"

namespace quarnel::gadget {
namespace {

using test::ConfigfsFolder;

// Every path in kTakeDown and in the failure tables below is spelled with this gadget name, so a
// change to the name must be made there too; the root comes from the test folder, so the gadget is
// built inside it.
GadgetSettings Settings(const ConfigfsFolder& configfs) {
    GadgetSettings settings;
    settings.configfsRoot = configfs.Root();
    settings.name = "quarnel-dummy_udc.0";
    settings.serialNumber = "dummy_udc.0";
    return settings;
}

// Reads the whole file, line end included, so each expected value below shows the newline Create
// writes or, for UDC and report_desc, that there is none.
std::string Text(const std::filesystem::path& file) {
    return ConfigfsFolder::ReadText(file);
}

// Taking the bound gadget down, newest first: what configfs is asked.
const std::vector<std::string> kTakeDown = {
    "write quarnel-dummy_udc.0/UDC \\n",       "unlink quarnel-dummy_udc.0/configs/c.1/hid.usb0",
    "rmdir quarnel-dummy_udc.0/configs/c.1",   "rmdir quarnel-dummy_udc.0/functions/hid.usb0",
    "rmdir quarnel-dummy_udc.0/strings/0x409", "rmdir quarnel-dummy_udc.0",
};

// Each attribute is checked as the text written to it: numbers and strings end in a newline, the
// report descriptor is its raw bytes, and an empty UDC means the gadget is built but not bound.
TEST(TrackerGadgetTest, CreateDescribesTheTrackerAndItsHidFunction) {
    ConfigfsFolder configfs;
    TrackerGadget usb(configfs, Settings(configfs));
    std::string error;
    ASSERT_TRUE(usb.Create(error)) << error;

    const std::filesystem::path g = configfs.Gadgets() / "quarnel-dummy_udc.0";
    EXPECT_EQ(usb.Folder(), g);
    EXPECT_EQ(Text(g / "idVendor"), "0x051a\n");
    EXPECT_EQ(Text(g / "idProduct"), "0x511b\n");
    EXPECT_EQ(Text(g / "bcdDevice"), "0x0100\n");
    EXPECT_EQ(Text(g / "bcdUSB"), "0x0200\n");
    EXPECT_EQ(Text(g / "strings/0x409/serialnumber"), "dummy_udc.0\n");
    EXPECT_EQ(Text(g / "strings/0x409/manufacturer"), "Quarnel\n");
    EXPECT_EQ(Text(g / "strings/0x409/product"), "GPS Tracker (simulated)\n");
    const std::filesystem::path f = g / "functions/hid.usb0";
    EXPECT_EQ(Text(f / "protocol"), "0\n");
    EXPECT_EQ(Text(f / "subclass"), "0\n");
    EXPECT_EQ(Text(f / "report_length"), "64\n");
    EXPECT_EQ(Text(f / "report_desc"), std::string(sim::kTrackerReportDescriptor.begin(),
                                                   sim::kTrackerReportDescriptor.end()))
        << "the descriptor's bytes, without a line end";
    EXPECT_EQ(Text(g / "configs/c.1/MaxPower"), "100\n");
    // The configuration holds a symlink whose target must be exactly the function's folder.
    EXPECT_EQ(std::filesystem::read_symlink(g / "configs/c.1/hid.usb0"), f);
    EXPECT_EQ(Text(g / "UDC"), "") << "not bound yet";

    // minor starts at 9 and major at 0, so the expected 0 and 245 show that DeviceNumber wrote
    // both of them.
    unsigned major = 0;
    unsigned minor = 9;
    ASSERT_TRUE(usb.DeviceNumber(major, minor, error)) << error;
    EXPECT_EQ(major, 245u);
    EXPECT_EQ(minor, 0u);
}

TEST(TrackerGadgetTest, BindPlugsInAndRemoveUnplugsAndLeavesNothing) {
    ConfigfsFolder configfs;
    TrackerGadget usb(configfs, Settings(configfs));
    std::string error;
    ASSERT_TRUE(usb.Create(error)) << error;
    ASSERT_TRUE(usb.Bind("dummy_udc.0", error)) << error;
    EXPECT_TRUE(usb.Bound());
    // The controller name that Bind writes comes back without a line end.
    EXPECT_EQ(Text(usb.Folder() / "UDC"), "dummy_udc.0");

    // Cleared so that only what Remove asks of configfs is compared with kTakeDown, in its
    // newest-first order.
    configfs.calls.clear();
    usb.Remove();
    EXPECT_FALSE(usb.Bound());
    EXPECT_TRUE(std::filesystem::is_empty(configfs.Gadgets()));
    EXPECT_EQ(configfs.calls, kTakeDown);

    configfs.calls.clear();
    // A second Remove, on a gadget already taken down, must ask configfs nothing at all.
    usb.Remove();
    EXPECT_TRUE(configfs.calls.empty()) << "a second Remove does nothing";
}

// Leaving the scope while bound must do what Remove does, leaving the gadgets folder empty.
TEST(TrackerGadgetTest, TheDestructorTakesTheGadgetDown) {
    ConfigfsFolder configfs;
    {
        TrackerGadget usb(configfs, Settings(configfs));
        std::string error;
        ASSERT_TRUE(usb.Create(error)) << error;
        ASSERT_TRUE(usb.Bind("dummy_udc.0", error)) << error;
    }
    EXPECT_TRUE(std::filesystem::is_empty(configfs.Gadgets()));
}

TEST(TrackerGadgetTest, AnUnbindFromOutsideStillLetsRemoveFinish) {
    ConfigfsFolder configfs;
    TrackerGadget usb(configfs, Settings(configfs));
    std::string error;
    ASSERT_TRUE(usb.Create(error)) << error;
    ASSERT_TRUE(usb.Bind("dummy_udc.0", error)) << error;
    // Someone unplugs the gadget by hand: echo "" > UDC.
    ASSERT_EQ(configfs.WriteAttribute(usb.Folder() / "UDC", {'\n'}), 0);
    // Unbind must succeed although UDC is already empty, so that Remove can still take the folders
    // down.
    EXPECT_TRUE(usb.Unbind(error)) << error;
    usb.Remove();
    EXPECT_TRUE(std::filesystem::is_empty(configfs.Gadgets()));
}

// A program killed while serving leaves its gadget bound; another takes it down the way
// Remove would have, and a new gadget of that name can then be made.
TEST(TrackerGadgetTest, ALeftoverGadgetIsTakenDownByAnotherProgram) {
    ConfigfsFolder configfs;
    {
        // No destructor runs after SIGKILL: this one is never destroyed.
        alignas(TrackerGadget) static unsigned char never[sizeof(TrackerGadget)];
        // Placement new into static storage: the object is never destroyed, so the gadget stays
        // built and bound, as a killed program would leave it.
        TrackerGadget* killed = new (never) TrackerGadget(configfs, Settings(configfs));
        std::string error;
        ASSERT_TRUE(killed->Create(error)) << error;
        ASSERT_TRUE(killed->Bind("dummy_udc.0", error)) << error;
    }
    configfs.calls.clear();
    TrackerGadget next(configfs, Settings(configfs));
    std::string error;
    // Create fails while the leftover holds the name; the calls are cleared again so that only
    // RemoveLeftover's requests are compared.
    EXPECT_FALSE(next.Create(error));
    configfs.calls.clear();
    ASSERT_TRUE(next.RemoveLeftover(error)) << error;
    EXPECT_TRUE(std::filesystem::is_empty(configfs.Gadgets()));
    EXPECT_EQ(configfs.calls, kTakeDown);
    EXPECT_TRUE(next.RemoveLeftover(error)) << "nothing left: nothing to do";
    EXPECT_TRUE(next.Create(error)) << error;
}

// What goes wrong while building, and what the user is told.
struct CreateFailure {
    // The row's name.
    const char* name;
    // Changes the folder before Create runs, to bring about the failure.
    void (*arrange)(ConfigfsFolder&);
    // A piece of text the error must contain.
    const char* says;
};
using test::PrintTo;

const CreateFailure kCreateFailures[] = {
    {"NoGadgetSupportInConfigfs", [](ConfigfsFolder& c) { std::filesystem::remove(c.Gadgets()); },
     "mount configfs with 'mount -t configfs none"},
    {"NoHidFunctionInTheKernel", [](ConfigfsFolder& c) { c.hidFunction = false; },
     "the kernel has no HID gadget function: load usb_f_hid"},
    {"AGadgetOfThatNameExists",
     [](ConfigfsFolder& c) {
         // A folder of the gadget's own name already present makes Create refuse; it is also what
         // hadOther sees in the test below.
         std::filesystem::create_directory(c.Gadgets() / "quarnel-dummy_udc.0");
     },
     "exists already"},
    {"TheDescriptorIsRefused",
     [](ConfigfsFolder& c) {
         // failOn maps a path to the errno configfs gives for it: here writing the descriptor
         // fails with EINVAL, and in the next row making the link fails with EPERM.
         c.failOn[c.Gadgets() / "quarnel-dummy_udc.0/functions/hid.usb0/report_desc"] = EINVAL;
     },
     "cannot write"},
    {"TheLinkCannotBeMade",
     [](ConfigfsFolder& c) {
         c.failOn[c.Gadgets() / "quarnel-dummy_udc.0/configs/c.1/hid.usb0"] = EPERM;
     },
     "cannot link"},
};

class CreateFailureTest : public ::testing::TestWithParam<CreateFailure> {};

TEST_P(CreateFailureTest, SaysWhyAndLeavesNothingOfItsOwn) {
    ConfigfsFolder configfs;
    GetParam().arrange(configfs);
    std::error_code ignored;
    // hadGadgets is false only when the row removed the gadgets folder, and then the last check is
    // skipped; hadOther is true only in the name-exists row, where the folder must stay non-empty.
    // In every other row the folder must be empty once the failed gadget is destroyed.
    const bool hadGadgets = std::filesystem::is_directory(configfs.Gadgets(), ignored);
    const bool hadOther = hadGadgets && !std::filesystem::is_empty(configfs.Gadgets());
    {
        TrackerGadget usb(configfs, Settings(configfs));
        std::string error;
        EXPECT_FALSE(usb.Create(error));
        EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    }
    if (hadGadgets) {
        EXPECT_EQ(std::filesystem::is_empty(configfs.Gadgets()), !hadOther)
            << "only what was there before is left";
    }
}

// test::RowName() is passed as gtest's parameter-name generator.
INSTANTIATE_TEST_SUITE_P(Cases, CreateFailureTest, ::testing::ValuesIn(kCreateFailures),
                         test::RowName());

// Binding to a controller that cannot take the gadget.
struct BindFailure {
    const char* name;
    const char* controller;
    const char* says;
};

const BindFailure kBindFailures[] = {
    {"NoControllerOfThatName", "musb-hdrc.0", "there is no USB device controller named musb"},
    {"ControllerInUse", "dummy_udc.1", "dummy_udc.1 is in use by another gadget"},
};

class BindFailureTest : public ::testing::TestWithParam<BindFailure> {};

TEST_P(BindFailureTest, SaysWhyAndStaysUnbound) {
    ConfigfsFolder configfs;
    // dummy_udc.1 exists but is busy, which gives the in-use row; musb-hdrc.0 is in neither set,
    // which gives the unknown-controller row.
    configfs.controllers.insert("dummy_udc.1");
    configfs.busyControllers.insert("dummy_udc.1");
    TrackerGadget usb(configfs, Settings(configfs));
    std::string error;
    ASSERT_TRUE(usb.Create(error)) << error;
    EXPECT_FALSE(usb.Bind(GetParam().controller, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_FALSE(usb.Bound());
}

INSTANTIATE_TEST_SUITE_P(Cases, BindFailureTest, ::testing::ValuesIn(kBindFailures),
                         test::RowName());

}  // namespace
}  // namespace quarnel::gadget
