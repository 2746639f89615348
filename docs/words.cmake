# SPDX-License-Identifier: MIT
# Fails where the file FILE passes LIMIT words, counted as wc -w counts them:
# runs of anything but white space.
file(READ ${FILE} text)
# Characters that CMake's lists would take apart or nest on.
foreach(special ";" "[" "]" "\\")
    string(REPLACE "${special}" "x" text "${text}")
endforeach()
string(REGEX MATCHALL "[^ \t\r\n]+" words "${text}")
list(LENGTH words count)
if(count GREATER LIMIT)
    message(FATAL_ERROR "${FILE} has ${count} words, more than ${LIMIT}: move the detail to docs/")
endif()
message(STATUS "${FILE}: ${count} words of at most ${LIMIT}")
