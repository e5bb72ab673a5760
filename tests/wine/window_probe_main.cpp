// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window of the Windows build (the form Quarnel.exe shows, on the production hidapi
// backend) clicking Get Parameter once, and telling what it then shows, for a test on the
// Linux side to compare (kernel_wine_window_tests). One line each, the text in hexadecimal
// digits (a field may hold any byte):
//   message <text>      each message box, in order
//   shown <id=text>     each field (app/form_readout.h)
//   enabled <0|1>       whether Get Parameter can be clicked again
// Run with Qt's offscreen plugin; it needs no tracker to run (it then reports "USB CONNECT
// FAILURE").
#include <QApplication>
#include <cstdio>
#include <string>

#include "app/form_fixture.h"
#include "app/form_readout.h"
#include "app/quarnel_app.h"
#include "device/hidapi_backend.h"
#include "form/control_ids.h"
#include "wine/agent_protocol.h"

namespace {

void Say(const char* what, const std::string& text) {
    std::printf("%s %s\n", what, quarnel::wine::ToHex(text).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quarnel::ConfigureApplication(app);
    std::unique_ptr<quarnel::HidBackend> backend = quarnel::MakeHidapiBackend();
    quarnel::SteadyClock clock;
    quarnel::CommandAreas areas;
    quarnel::test::FormFixture f(quarnel::DeviceLink{*backend, clock, areas});
    if (!f.Show()) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    f.Click(quarnel::ctl::GetParameterButton);
    for (const std::u16string& message : f.ui.Messages()) {
        Say("message", std::string(message.begin(), message.end()));
    }
    for (const std::string& field : quarnel::test::ShownFields(*f.form)) {
        Say("shown", field);
    }
    std::printf("enabled %d\n", f.form->IsEnabled(quarnel::ctl::GetParameterButton) ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
