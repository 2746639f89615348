# SPDX-License-Identifier: MIT
# IBM Z (s390x), big-endian, run under qemu-s390x.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
rgbcolor_debian_cross(s390x s390x-linux-gnu s390x qemu-s390x)
