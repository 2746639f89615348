# SPDX-License-Identifier: MIT
# 64-bit RISC-V (riscv64), run under qemu-riscv64.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
rgbcolor_debian_cross(riscv64 riscv64-linux-gnu riscv64 qemu-riscv64)
