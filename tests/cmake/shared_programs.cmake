# SPDX-License-Identifier: MIT
# Builds the project with BUILD_SHARED_LIBS=ON, installs it, moves the
# installed tree and runs both programs from there: they carry the colour type
# inside them and need no library of the project's. Takes SOURCE_DIR, WORK_DIR,
# GENERATOR, CXX, CXXFLAGS, BUILD_TYPE, READELF, LAUNCHER (empty for a native
# build) and CMAKE_TOOLCHAIN_FILE for a cross build.
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXXFLAGS} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
        -DBUILD_SHARED_LIBS=ON -DRGBCOLOR_BUILD_TESTS=OFF -DRGBCOLOR_BUILD_BENCH=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${WORK_DIR}/installed
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${WORK_DIR}/installed ${WORK_DIR}/moved)

file(GLOB_RECURSE shared ${WORK_DIR}/moved/librgbcolor.so*)
if(NOT shared)
    message(FATAL_ERROR "the shared build installed no librgbcolor.so")
endif()

set(colorpow_expected "c1 = (1.5,1,1.2)\n\nc1^2 = (2.25,1,1.44)\n\n")
set(colorsum_expected "(1.5,1,1.2)\n\n")
foreach(program colorpow colorsum)
    set(exe ${WORK_DIR}/moved/bin/${program})
    execute_process(COMMAND ${READELF} -d ${exe} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
    if(NOT needed OR needed MATCHES "librgbcolor")
        message(FATAL_ERROR "${program} needs:\n${needed}")
    endif()
    expect_output("${${program}_expected}" ${LAUNCHER} ${exe})
endforeach()
