# SPDX-License-Identifier: MIT
# Checks shared by the test scripts in this folder.

# expect_output(<expected> <command> [args...])
# Runs the command and fails unless it exits 0 and prints exactly <expected> on
# standard output.
function(expect_output expected)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${ARGN} exited with '${status}'\nstdout: [${out}]\nstderr: [${err}]")
    endif()
    if(NOT out STREQUAL expected)
        message(FATAL_ERROR "${ARGN} printed\n[${out}]\ninstead of\n[${expected}]")
    endif()
endfunction()
