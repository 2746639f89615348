# SPDX-License-Identifier: MIT
# Configures the project as a user would, with the tests and the benchmark
# when their packages are found, and fails on anything written to standard
# error (CMake's warnings and errors) or on a status line that warns, ours or
# one of a package we look for. Takes SOURCE_DIR, WORK_DIR, GENERATOR, CXX and,
# for a cross build, CMAKE_TOOLCHAIN_FILE.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_CXX_COMPILER=${CXX}
    OUTPUT_VARIABLE out ERROR_VARIABLE err COMMAND_ERROR_IS_FATAL ANY)
if(NOT err STREQUAL "" OR out MATCHES "[Ww]arning|does not exist")
    message(FATAL_ERROR "configuring warned:\n${out}\n${err}")
endif()
