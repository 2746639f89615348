# SPDX-License-Identifier: MIT
# 64-bit ARM (arm64), run under qemu-aarch64.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
rgbcolor_debian_cross(aarch64 aarch64-linux-gnu arm64 qemu-aarch64)
