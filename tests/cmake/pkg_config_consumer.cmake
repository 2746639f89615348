# SPDX-License-Identifier: MIT
# Builds the consumer with nothing but the compiler command line that
# `pkg-config --cflags --libs rgbcolor` gives for the tree installed in PREFIX,
# then runs it. Takes PKG_CONFIG, PREFIX, LIBDIR, VERSION, CXX, CXXFLAGS,
# SOURCE_DIR, WORK_DIR, EXPECTED and LAUNCHER, which starts the program
# (empty for a native build).
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} "")

execute_process(COMMAND ${PKG_CONFIG} --modversion rgbcolor
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config gives version '${version}', the project is ${VERSION}")
endif()
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs rgbcolor
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# Where the install has rgbcolor::fmt, rgbcolor-fmt brings rgbcolor's flags
# and {fmt}'s.
if(EXISTS ${PREFIX}/${LIBDIR}/pkgconfig/rgbcolor-fmt.pc)
    # {fmt}'s own file is where the system keeps it.
    unset(ENV{PKG_CONFIG_LIBDIR})
    execute_process(COMMAND ${PKG_CONFIG} --cflags --libs rgbcolor-fmt
        OUTPUT_VARIABLE fmt_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT fmt_flags MATCHES "-lrgbcolor" OR NOT fmt_flags MATCHES "-lfmt")
        message(FATAL_ERROR "pkg-config rgbcolor-fmt gives '${fmt_flags}'")
    endif()
    set(ENV{PKG_CONFIG_LIBDIR} "")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cxxflags UNIX_COMMAND "${CXXFLAGS}")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(exe ${WORK_DIR}/consumer)
execute_process(
    COMMAND ${CXX} ${cxxflags} ${SOURCE_DIR}/main.cpp ${SOURCE_DIR}/sum.cpp ${flags} -o ${exe}
    COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)

# A shared library is found at run time the way any user's would be.
set(ENV{LD_LIBRARY_PATH} ${PREFIX}/${LIBDIR})
expect_output("${EXPECTED}" ${LAUNCHER} ${exe})
