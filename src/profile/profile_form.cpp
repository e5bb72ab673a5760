// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "profile/profile_form.h"

#include <algorithm>

#include "form/control_ids.h"
#include "params/param_catalogue.h"
#include "params/param_convert.h"
#include "params/phone_list.h"

namespace quarnel {

namespace {

// Widens each byte to the code unit of the same value, so each character of an ASCII name carries
// over unchanged.
std::u16string Wide(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Comparing the sizes first lets std::equal walk `name` without running past the end of `value`;
// the match is exact and case-sensitive.
bool Is(std::u16string_view value, std::string_view name) {
    return value.size() == name.size() && std::equal(name.begin(), name.end(), value.begin());
}

// Returns the position of `value` in kModeNames, or -1 when no name matches exactly.
int ModeIndex(std::u16string_view value) {
    for (size_t i = 0; i < kModeNames.size(); ++i) {
        if (Is(value, kModeNames[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// How a read leaves a phone list: every entry that is not empty, each followed by a comma.
std::u16string PhoneListAfterReadBack(std::u16string_view value) {
    // PlanPhoneList plans the writes from the device bytes. Clearing writes and zero-length writes
    // leave nothing to read, and every other write's bytes from offset to offset+length become one
    // entry with a comma after it, so "1,,2," comes back as "1,2,".
    const std::string bytes = ToDeviceBytes(value);
    std::u16string shown;
    for (const EntryWrite& w : PlanPhoneList(bytes).writes) {
        if (w.clearing || w.length == 0) {
            continue;
        }
        // Each byte is the character of the same code.
        for (size_t k = w.offset; k < w.offset + w.length; ++k) {
            shown.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[k])));
        }
        shown.push_back(u',');
    }
    return shown;
}

}  // namespace

// Walks ProfileKeys() and profile.values in step, so values[i] must belong to key i. Each kind
// picks the control call that a field of that kind takes.
void FillForm(const Profile& profile, FormAccess& form) {
    for (size_t i = 0; i < ProfileKeys().size(); ++i) {
        const ProfileKey& key = ProfileKeys()[i];
        const std::u16string& value = profile.values[i];
        switch (key.kind) {
            case ValueKind::Text:
            case ValueKind::Integer:
            case ValueKind::Phones:
                form.SetText(key.control, value);
                break;
            case ValueKind::Switch:
                // Only a value equal to kOn checks the box; kOff and any other text leave it
                // clear.
                form.SetChecked(key.control, Is(value, kOn));
                break;
            case ValueKind::Mode:
                form.SetSelection(key.control, ModeIndex(value));
                break;
            case ValueKind::Transport: {
                const std::span<const int> boxes = ItemOf(key).controls;  // TCP, UDP, Reply
                // Any value other than kTransportTcp checks UDP, so exactly one of the first two
                // boxes ends up checked.
                const bool tcp = Is(value, kTransportTcp);
                form.SetChecked(boxes[0], tcp);
                form.SetChecked(boxes[1], !tcp);
                form.SetChecked(boxes[2], Is(value, kTransportUdpReply));
                break;
            }
        }
    }
}

// Reads the same controls FillForm writes, key by key. A Switch comes back as kOn or kOff,
// whatever text filled it.
Profile ProfileFromForm(FormAccess& form) {
    Profile profile;
    profile.imei = form.GetText(ctl::ImeiDisplay);
    profile.firmware = form.GetText(ctl::VersionEdit);
    for (size_t i = 0; i < ProfileKeys().size(); ++i) {
        const ProfileKey& key = ProfileKeys()[i];
        std::u16string& value = profile.values[i];
        switch (key.kind) {
            case ValueKind::Text:
            case ValueKind::Integer:
            case ValueKind::Phones:
                value = form.GetText(key.control);
                break;
            case ValueKind::Switch:
                value = Wide(form.IsChecked(key.control) ? kOn : kOff);
                break;
            case ValueKind::Mode: {
                const int selection = form.GetSelection(key.control);
                // A selection outside 0 to size-1, such as -1, stores kNoMode instead of indexing
                // past kModeNames.
                value = Wide(selection >= 0 && selection < static_cast<int>(kModeNames.size())
                                 ? kModeNames[static_cast<size_t>(selection)]
                                 : kNoMode);
                break;
            }
            case ValueKind::Transport: {
                // As Set Parameter sends the boxes: the TCP box itself is not looked at.
                // Reply without UDP cannot come from a read or a click; the tracker would
                // read that code back as UDP.
                const std::span<const int> boxes = ItemOf(key).controls;
                const bool udp = form.IsChecked(boxes[1]);
                const bool reply = form.IsChecked(boxes[2]);
                // Neither box gives TCP, both give UDP with reply, and either one alone gives UDP.
                value = Wide(!udp && !reply ? kTransportTcp
                             : udp && reply ? kTransportUdpReply
                                            : kTransportUdp);
                break;
            }
        }
    }
    return profile;
}

// Switch, Mode and Transport values fall to the default branch and are returned unchanged.
std::u16string ValueAfterReadBack(const ProfileKey& key, std::u16string_view value) {
    switch (key.kind) {
        case ValueKind::Text: {
            // A text with a character the tracker cannot store travels as empty text.
            const std::string bytes = ToDeviceBytes(value);
            std::u16string shown;
            // Each device byte is widened to the code unit of the same value, so the text is the
            // stored bytes read as Latin-1.
            for (const char b : bytes) {
                shown.push_back(static_cast<char16_t>(static_cast<uint8_t>(b)));
            }
            return shown;
        }
        case ValueKind::Integer:
            // AtoiRule turns the text into a number and DecimalText writes it back plainly, so
            // "07" is expected as "7".
            return DecimalText(AtoiRule(value));
        case ValueKind::Phones:
            return PhoneListAfterReadBack(value);
        default:
            return std::u16string(value);
    }
}

// Compares key by key in ProfileKeys() order, so differences come out in that order; the header is
// never compared.
std::vector<ValueDifference> CompareAfterWrite(const Profile& written, const Profile& readBack) {
    std::vector<ValueDifference> differences;
    for (size_t i = 0; i < ProfileKeys().size(); ++i) {
        std::u16string expected = ValueAfterReadBack(ProfileKeys()[i], written.values[i]);
        if (expected != readBack.values[i]) {
            differences.push_back({i, std::move(expected), readBack.values[i]});
        }
    }
    return differences;
}

}  // namespace quarnel
