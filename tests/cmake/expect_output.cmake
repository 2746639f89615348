# cmake -DEXPECTED=<text> [-DNM=<nm> -DNOT_IN_SYMBOLS=<regex>] -P expect_output.cmake -- <command> [args...]
# Fails unless the command exits 0 and prints exactly EXPECTED; with a non-empty
# NOT_IN_SYMBOLS, also unless the executable's demangled symbols have no match.
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

set(command)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(seen_separator)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()

expect_output("${EXPECTED}" ${command})

if(NOT_IN_SYMBOLS)
    list(GET command 0 exe)
    execute_process(COMMAND ${NM} -C ${exe} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]*${NOT_IN_SYMBOLS}[^\n]*" found "${symbols}")
    if(found)
        message(FATAL_ERROR "${exe} still defines or calls:\n${found}")
    endif()
endif()
