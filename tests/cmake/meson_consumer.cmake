# SPDX-License-Identifier: MIT
# Builds tests/consumer with Meson against the tree installed in PREFIX,
# found through pkg-config as Meson's dependency() finds it, then runs it.
# Takes MESON, PREFIX, LIBDIR, CXX, SOURCE_DIR, WORK_DIR, EXPECTED and FMT
# (whether the install has rgbcolor-fmt, which must then be found).
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
set(ENV{CXX} ${CXX})
if(FMT)
    set(fmt enabled)
else()
    set(fmt disabled)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${MESON} setup ${WORK_DIR} ${SOURCE_DIR} -Dfmt=${fmt}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "meson setup failed:\n${out}")
endif()
execute_process(COMMAND ${MESON} compile -C ${WORK_DIR}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "meson compile failed:\n${out}")
endif()
expect_output("${EXPECTED}" ${WORK_DIR}/consumer)
