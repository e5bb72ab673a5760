// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The transaction tests every backend passes, through the Windows build's hidapi backend
// under Wine (the HID agent), reaching the gadget tracker through Wine's HID driver and
// the kernel's hidraw node. The transactions themselves run here; every enumeration, open,
// write and read is the agent's.
#include "device/transaction_suite.h"
#include "kernel/gadget_host.h"
#include "kernel/wine_session.h"

namespace quarnel::test {
namespace {

// One gadget for the whole suite, seen by Wine once (each plug costs Wine a device
// installation), and unplugged at the end of the test program, where the test waits until
// Wine has dropped it: the next program starts with no tracker shown.
class SharedWineGadget : public ::testing::Environment {
public:
    static SharedWineGadget& Get();

    // Plugs the gadget at the first call; whether Wine shows it.
    bool Seen() {
        if (!m_tried) {
            m_tried = true;
            Plug();
        }
        return m_seen;
    }
    const std::string& Error() const { return m_error; }
    sim::SimTracker& Tracker() { return m_tracker; }

    void TearDown() override {
        if (!m_host.Plugged()) {
            return;
        }
        std::string error;
        EXPECT_TRUE(m_host.Unplug(error)) << error;
        EXPECT_TRUE(SharedWineAgent().Backend().WaitForTrackers(0, kWineSeesPlug).has_value())
            << "Wine still shows the unplugged tracker";
    }

private:
    void Plug() {
        if (!m_host.Plug(m_error)) {
            return;
        }
        wine::WineAgent& agent = SharedWineAgent();
        if (!agent.Running()) {
            m_error = "the HID agent did not start under Wine";
            return;
        }
        m_seen = agent.Backend().WaitForTrackers(1, kWineSeesPlug).has_value();
        if (!m_seen) {
            m_error = "Wine did not show the gadget tracker to Windows programs";
        }
    }

    sim::SimTracker m_tracker;
    GadgetHost m_host{m_tracker};
    std::string m_error;
    bool m_tried = false;
    bool m_seen = false;
};

// Owned by GoogleTest, which calls its TearDown after the last test.
SharedWineGadget* const kSharedWineGadget =
    static_cast<SharedWineGadget*>(::testing::AddGlobalTestEnvironment(new SharedWineGadget));

SharedWineGadget& SharedWineGadget::Get() {
    return *kSharedWineGadget;
}

struct WineRig {
    WineRig() {
        if (WineGadgetSkipReason() != nullptr) {
            return;
        }
        m_shared = &SharedWineGadget::Get();
        if (!m_shared->Seen()) {
            ADD_FAILURE() << m_shared->Error();
            return;
        }
        m_shared->Tracker().SetState(sim::FactoryState());
        m_shared->Tracker().ClearTranscript();
    }

    DeviceLink Link() { return DeviceLink{SharedWineAgent().Backend(), clock, areas}; }
    sim::SimTracker& Tracker() { return m_shared->Tracker(); }
    const char* SkipReason() {
        if (const char* why = WineGadgetSkipReason()) {
            return why;
        }
        return m_shared->Seen() ? nullptr : m_shared->Error().c_str();
    }

    SharedWineGadget* m_shared = nullptr;
    SteadyClock clock;
    CommandAreas areas;
};

struct RigNames {
    template <typename T>
    static std::string GetName(int) {
        return "WindowsBuildUnderWine";
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Kernel, TransactionSuite, ::testing::Types<WineRig>, RigNames);

}  // namespace
}  // namespace quarnel::test
