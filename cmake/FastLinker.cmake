# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later

# Links with LLVM's lld where the compiler can use it: a test program links in about a
# third of the time GNU ld takes (a sanitised one most of all), and the suites link dozens.
# Without lld the build links as before. The Windows build keeps MinGW's own linker.
option(QUARNEL_LLD "Link with lld when the compiler can use it" ON)
if(QUARNEL_LLD AND NOT WIN32)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld QUARNEL_LINKER_LLD_WORKS)
    if(QUARNEL_LINKER_LLD_WORKS)
        add_link_options(-fuse-ld=lld)
    endif()
endif()
