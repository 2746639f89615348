# SPDX-License-Identifier: MIT
# cmake -DEXPECTED=<text> -DEXE=<program> [-DLAUNCHER=<emulator;args>]
#       [-DOBJDUMP=<objdump> -DNOT_CALLED=<regex> [-DCALLERS=<regex>]] -P expect_output.cmake
# Fails unless the program, started through the launcher, exits 0 and prints
# exactly EXPECTED; with a non-empty NOT_CALLED, also unless its machine code
# calls or jumps to no function whose demangled name matches: in the whole
# program, or with CALLERS only in the functions whose names match that.
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

expect_output("${EXPECTED}" ${LAUNCHER} ${EXE})

if(NOT_CALLED)
    execute_process(COMMAND ${OBJDUMP} -d -C ${EXE} OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
    if(CALLERS)
        # objdump starts each function with "<address> <name>:" after an
        # empty line.
        string(REPLACE ";" "," code "${code}")
        string(REPLACE "\n\n" ";" functions "${code}")
        list(FILTER functions INCLUDE REGEX "^[0-9a-f]+ <(${CALLERS})[(>]")
        string(JOIN "\n\n" code ${functions})
        if(code STREQUAL "")
            message(FATAL_ERROR "${EXE} has no function matching ${CALLERS}")
        endif()
    endif()
    string(REGEX MATCHALL "[^\n]*(call|jmp|jg|\tb|bl|brasl|jal)[^\n]*<${NOT_CALLED}[^\n]*" found "${code}")
    if(found)
        message(FATAL_ERROR "${EXE} still calls:\n${found}")
    endif()
endif()
