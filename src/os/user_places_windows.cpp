// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <windows.h>

#include <cerrno>
#include <cwchar>
#include <system_error>

#include "os/user_places.h"

namespace quarnel::os {

std::string HostName() {
    wchar_t name[256];
    // The size is counted in characters. On success it becomes the name's length without its
    // terminating zero, so the conversion below covers the name alone.
    DWORD size = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
        return {};
    }
    // The first call, given no buffer, only measures the UTF-8 length. A failure gives 0 and so an
    // empty string.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(size), out.data(), bytes, nullptr,
                        nullptr);
    return out;
}

std::filesystem::path UserStateFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0') {
        return {};
    }
    return std::filesystem::path(local);
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    // Unlike on Linux, nothing is examined first, and new folders take their parent's permissions.
    std::filesystem::create_directories(folder, error);
    if (error) {
        errno = error.default_error_condition().value();
        return false;
    }
    // Whatever create_directories reported, a folder must be there at the end, and anything else
    // gives ENOTDIR.
    if (!std::filesystem::is_directory(folder, error)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace quarnel::os
