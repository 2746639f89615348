# cmake -DEXPECTED=<text> -DEXE=<program> [-DLAUNCHER=<emulator;args>]
#       [-DOBJDUMP=<objdump> -DNOT_CALLED=<regex>] -P expect_output.cmake
# Fails unless the program, started through the launcher, exits 0 and prints
# exactly EXPECTED; with a non-empty NOT_CALLED, also unless its machine code
# calls or jumps to no function whose demangled name matches.
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

expect_output("${EXPECTED}" ${LAUNCHER} ${EXE})

if(NOT_CALLED)
    execute_process(COMMAND ${OBJDUMP} -d -C ${EXE} OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]*(call|jmp|jg|\tb|bl|brasl|jal)[^\n]*<${NOT_CALLED}[^\n]*" found "${code}")
    if(found)
        message(FATAL_ERROR "${EXE} still calls:\n${found}")
    endif()
endif()
