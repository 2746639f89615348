# SPDX-License-Identifier: MIT
# cmake -DOBJDUMP=<objdump> [-DLIBRARY=<archive>] [-DSOURCE_DIR=... -DWORK_DIR=...
#       -DGENERATOR=... -DCXX=... -DBUILD_TYPE=...] -P constant_init.cmake
# Fails if the library runs any code of its own before main: an .init_array
# or .ctors section, or a static initialiser function (_GLOBAL__sub_I_). A
# constant filled in at start-up is wrong until then, for another file's
# initialiser that calls the library. With SOURCE_DIR, first builds the
# library alone in BUILD_TYPE (and CMAKE_TOOLCHAIN_FILE) and checks that;
# compilers fold fewer constants at -O0 to -O2 than at -O3.
if(SOURCE_DIR)
    file(REMOVE_RECURSE ${WORK_DIR})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_CXX_COMPILER=${CXX}
            -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DRGBCOLOR_BUILD_TESTS=OFF -DRGBCOLOR_BUILD_BENCH=OFF
            -DRGBCOLOR_BUILD_PROGRAMS=OFF
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target rgbcolor_color
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB LIBRARY ${WORK_DIR}/color/librgbcolor.a)
endif()
if(NOT EXISTS "${LIBRARY}")
    message(FATAL_ERROR "no library to check: '${LIBRARY}'")
endif()
execute_process(COMMAND ${OBJDUMP} -h -t ${LIBRARY} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]*(\\.init_array|\\.ctors|_GLOBAL__sub_I_)[^\n]*" found "${dump}")
if(found)
    list(JOIN found "\n" found)
    message(FATAL_ERROR "${LIBRARY} runs code before main:\n${found}")
endif()
