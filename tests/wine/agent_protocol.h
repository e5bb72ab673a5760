// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The line protocol between a test on Linux and the HID agent, a Windows program that runs
// under Wine and does what the test asks with the Windows build's HidBackend. Both ends
// compile this file.
//
// One request per line, one answer line per request, in order; words are separated by one
// space, and paths and report bytes travel as hexadecimal digits (a path may hold any
// character). The one exception is "cancel", which is taken at once, even while the
// request before it is still running, and has no answer.
//
//   enumerate                          ok <ms> <path>...      (ms: how long it took)
//   open <channel> <none|read|write> <path>
//                                      ok | no
//   attributes <channel>               ok <vendor> <product> | no
//   write <channel> <serial> <timeout ms> <report>
//                                      <status> <bytes taken>
//   read <channel> <serial> <timeout ms>
//                                      <status> <bytes read> <report, or - for none>
//   cancel <channel> <serial>          (no answer) sets the channel's cancel event for the
//                                      transfer with that serial number, running or queued
//   cancelio <channel>                 ok
//   close <channel>                    ok
//   wait-trackers <count> <timeout ms> ok <ms> | no <count seen>
//                                      until exactly <count> trackers are enumerated
//   time-transactions <n>              ok <seconds per transaction> | no <why>
//   time-get-parameter                 ok <seconds> | no <why>
//   quit                               ok, and the agent ends
// An unknown or malformed request is answered "error <what>".
// <status> is one of done, timeout, cancelled, failed (TransferStatus).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/hid_backend.h"

namespace quarnel::wine {

std::string ToHex(const uint8_t* data, size_t size);
std::string ToHex(const std::string& text);
// Nothing when `hex` is not an even number of hexadecimal digits.
std::optional<std::vector<uint8_t>> FromHex(const std::string& hex);
std::optional<std::string> TextFromHex(const std::string& hex);

const char* StatusWord(TransferStatus status);
std::optional<TransferStatus> StatusFromWord(const std::string& word);

const char* AccessWord(HidAccess access);
std::optional<HidAccess> AccessFromWord(const std::string& word);

// The words of a line, a trailing CR (a Windows program's line end) dropped.
std::vector<std::string> Words(const std::string& line);

// A whole number of at most 64 bits; nothing for anything else.
std::optional<uint64_t> NumberFrom(const std::string& word);

}  // namespace quarnel::wine
