# SPDX-License-Identifier: MIT
# Shared by the toolchain files beside it.

# rgbcolor_debian_cross(<processor> <triplet> <Debian architecture> [<qemu>])
# Linux on another processor, with Debian's cross compiler for <triplet> and
# the target's libraries in /usr/<triplet>. With <qemu>, programs built for the
# target run under that user-mode emulator; without, they run natively.
macro(rgbcolor_debian_cross processor triplet debian_arch)
    set(CMAKE_SYSTEM_NAME Linux)
    set(CMAKE_SYSTEM_PROCESSOR ${processor})
    set(CMAKE_CXX_COMPILER ${triplet}-g++)
    # For code that is not ours, such as GoogleTest, which also builds C.
    set(CMAKE_C_COMPILER ${triplet}-gcc)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_arch})

    set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
    set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

    if(NOT "${ARGN}" STREQUAL "")
        find_program(RGBCOLOR_EMULATOR ${ARGN} REQUIRED)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${RGBCOLOR_EMULATOR} -L /usr/${triplet})
    endif()
endmacro()
