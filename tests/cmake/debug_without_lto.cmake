# SPDX-License-Identifier: MIT
# Configures the project in Debug and in Release and reads the compile commands:
# a Debug build must not compile with -flto, and a Release build must, where
# the compiler supports it. Takes SOURCE_DIR, WORK_DIR, GENERATOR, CXX, IPO and,
# for a cross build, CMAKE_TOOLCHAIN_FILE.
file(REMOVE_RECURSE ${WORK_DIR})
foreach(type Debug Release)
    set(build ${WORK_DIR}/${type})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
            -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${type} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
            -DRGBCOLOR_BUILD_TESTS=OFF -DRGBCOLOR_BUILD_BENCH=OFF
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${build}/compile_commands.json commands)
    string(FIND "${commands}" "-flto" at)
    if(type STREQUAL "Debug" AND NOT at EQUAL -1)
        message(FATAL_ERROR "a Debug build compiles with -flto:\n${commands}")
    elseif(type STREQUAL "Release" AND IPO AND at EQUAL -1)
        message(FATAL_ERROR "a Release build compiles without -flto:\n${commands}")
    endif()
endforeach()
