# SPDX-License-Identifier: MIT
# 32-bit ARM with hardware floating point (armhf), run under qemu-arm.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
rgbcolor_debian_cross(armv7l arm-linux-gnueabihf armhf qemu-arm)
