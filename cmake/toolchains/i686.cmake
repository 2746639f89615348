# SPDX-License-Identifier: MIT
# 32-bit x86 (i386) with the ABI's defaults, x87 floating point included. Its
# programs run natively on an x86-64 kernel with Debian's libc6-i386 and
# lib32stdc++6; qemu-i386 is not used, as it hangs in the child of a fork.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
rgbcolor_debian_cross(i686 i686-linux-gnu i386)
