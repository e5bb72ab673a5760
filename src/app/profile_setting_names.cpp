// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/profile_setting_names.h"

#include <array>
#include <string_view>

#include "form/control_ids.h"
#include "profile/profile_keys.h"

namespace quarnel {

namespace {

// Builds the name the window shows for a profile key's field out of captions read live from the
// form. A fixed table maps each section and key pair to up to three caption controls: a panel, a
// label and a detail. SettingName finds the key's row, reads each named control's text and joins
// the non-empty ones as "panel: label, detail". A key with no row, or whose captions are all
// empty, gets an empty name.
constexpr int kNone = 0;

// The captions around a key's field: its panel, its label, and a second label that tells
// fields under one label apart (the unit under a time label; the unit beside Over Speed).
struct Captions {
    std::string_view section;
    std::string_view key;
    int panel;
    int label;
    int detail;
};

using namespace ctl;

// Rows are matched on both section and key, so keys shared by several sections ("geo_fence",
// "user", "password", "sos") each get their own row. Two rows may share a label, as over_speed and
// over_speed_alarm do with OverSpeedAlarmCheck; only the detail (KmhLabel) tells them apart.
constexpr std::array kCaptions{
    Captions{"system", "sms_interval", SystemConfigPanel, SmsIntervalLabel, kNone},
    Captions{"system", "gprs_interval", SystemConfigPanel, GprsIntervalLabel, kNone},
    Captions{"system", "log_interval", SystemConfigPanel, LogIntervalLabel, kNone},
    Captions{"system", "geo_fence", SystemConfigPanel, GeoFenceLabel, kNone},
    Captions{"system", "disable_alarm", SystemConfigPanel, DisableAlarmLabel, kNone},
    Captions{"system", "ring_counter", SystemConfigPanel, RingCounterLabel, kNone},
    Captions{"system", "over_speed", SecuritySmsPanel, OverSpeedAlarmCheck, KmhLabel},
    Captions{"security_sms", "burglar", SecuritySmsPanel, BurglarCheck, kNone},
    Captions{"security_sms", "sos", SecuritySmsPanel, SosCheck, kNone},
    Captions{"security_sms", "geo_fence", SecuritySmsPanel, SecurityGeoFenceCheck, kNone},
    Captions{"security_sms", "power_cut", SecuritySmsPanel, PowerCutCheck, kNone},
    Captions{"security_sms", "low_battery", SecuritySmsPanel, LowBatteryCheck, kNone},
    Captions{"security_sms", "vibration_alarm", SecuritySmsPanel, VibrationAlarmCheck, kNone},
    Captions{"security_sms", "gps_fix_alarm", SecuritySmsPanel, GpsFixAlarmCheck, kNone},
    Captions{"security_sms", "over_speed_alarm", SecuritySmsPanel, OverSpeedAlarmCheck, kNone},
    Captions{"buzzer", "sms_send", BuzzerPanel, SmsSendCheck, kNone},
    Captions{"buzzer", "gprs_send", BuzzerPanel, GprsSendCheck, kNone},
    Captions{"buzzer", "geo_fence", BuzzerPanel, BuzzerGeoFenceCheck, kNone},
    Captions{"buzzer", "usb_set", BuzzerPanel, UsbSetCheck, kNone},
    Captions{"buzzer", "web_set", BuzzerPanel, WebSetCheck, kNone},
    Captions{"buzzer", "sms_set", BuzzerPanel, SmsSetCheck, kNone},
    Captions{"buzzer", "button_pressed", BuzzerPanel, ButtonPressedCheck, kNone},
    Captions{"sleep", "sleep_hour", SleepModePanel, TimeToSleepLabel, HourLabel},
    Captions{"sleep", "sleep_min", SleepModePanel, TimeToSleepLabel, MinLabel},
    Captions{"sleep", "sleep_sec", SleepModePanel, TimeToSleepLabel, SecLabel},
    Captions{"sleep", "mode", SleepModePanel, ModeLabel, kNone},
    Captions{"sleep", "wakeup_hour", SleepModePanel, TimeToWakeupLabel, HourLabel},
    Captions{"sleep", "wakeup_min", SleepModePanel, TimeToWakeupLabel, MinLabel},
    Captions{"sleep", "wakeup_sec", SleepModePanel, TimeToWakeupLabel, SecLabel},
    Captions{"sensor", "active", SystemConfigPanel, SensorActiveLabel, kNone},
    Captions{"sensor", "hidden_2", SystemConfigPanel, kNone, kNone},
    Captions{"sensor", "hidden_3", SystemConfigPanel, kNone, kNone},
    Captions{"gprs", "apn", GsmGprsPanel, ApnLabel, kNone},
    Captions{"gprs", "user", GsmGprsPanel, UserLabel, kNone},
    Captions{"gprs", "password", GsmGprsPanel, PassLabel, kNone},
    Captions{"server", "address", ServerConfigPanel, IpDomainLabel, kNone},
    Captions{"server", "tcp_port", ServerConfigPanel, TcpPortLabel, kNone},
    Captions{"server", "udp_port", ServerConfigPanel, UdpPortLabel, kNone},
    Captions{"server", "config_port", ServerConfigPanel, ConfigPortLabel, kNone},
    Captions{"server", "transport", ServerConfigPanel, kNone, kNone},
    Captions{"access", "user", kNone, kNone, kNone},
    Captions{"access", "password", kNone, PasswdLabel, kNone},
    Captions{"phones", "scu", PhoneConfigPanel, ScuPhoneLabel, kNone},
    Captions{"phones", "sos", PhoneConfigPanel, SosPhoneLabel, kNone},
    Captions{"phones", "sms", PhoneConfigPanel, SmsPhoneLabel, kNone},
};

// A control whose text is empty is treated the same as a missing caption, so the separators around
// it are dropped.
std::u16string Caption(FormAccess& form, int id) {
    return id == kNone ? std::u16string() : form.GetText(id);
}

}  // namespace

// `key` must index ProfileKeys(); the first row whose section and key both match is used.
std::u16string SettingName(FormAccess& form, size_t key) {
    const ProfileKey& k = ProfileKeys()[key];
    for (const Captions& c : kCaptions) {
        if (c.section != k.section || c.key != k.key) {
            continue;
        }
        // The label and detail are joined first, so the detail belongs to the label: sleep_hour
        // gives "Time to Sleep, Hour", and a detail with no label stands alone.
        std::u16string label = Caption(form, c.label);
        const std::u16string detail = Caption(form, c.detail);
        if (!detail.empty()) {
            label += (label.empty() ? u"" : u", ") + detail;
        }
        // The panel is then put before the label. Traced: panel "Sleep Mode" with label "Time to
        // Sleep, Hour" gives "Sleep Mode: Time to Sleep, Hour". access/password has no panel, so
        // it gives the label alone with no ": ". access/user has no captions at all and gives "".
        std::u16string name = Caption(form, c.panel);
        if (!label.empty()) {
            name += (name.empty() ? u"" : u": ") + label;
        }
        return name;
    }
    // A key missing from the table gets no name.
    return {};
}

}  // namespace quarnel
