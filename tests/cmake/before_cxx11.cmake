# SPDX-License-Identifier: MIT
# cmake -DCXX=<compiler> -DHEADER=<RGBColor.h> -P before_cxx11.cmake
# Compiles the header as C++98 and fails unless the compiler stops with the
# header's own message and no other error.
execute_process(COMMAND ${CXX} -std=c++98 -fsyntax-only -x c++ ${HEADER}
    RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
string(REGEX MATCHALL "error:[^\n]*" errors "${err}")
list(LENGTH errors count)
if(status STREQUAL "0" OR NOT count EQUAL 1 OR NOT errors MATCHES "RGBColor.h needs C\\+\\+11 or later")
    message(FATAL_ERROR "${CXX} -std=c++98 gave status ${status} and ${count} errors:\n${err}")
endif()
