# SPDX-License-Identifier: MIT
# cmake -DOBJDUMP=<objdump> -DLIBRARY=<archive or shared library> -P machine_code_only.cmake
# Fails unless the library's machine code is there (a non-empty .text) and no
# compiler's LTO code is: neither GCC's .gnu.lto_ sections nor LLVM bitcode,
# which any other version of the compiler, or another linker, cannot read.
execute_process(COMMAND ${OBJDUMP} -h ${LIBRARY}
    OUTPUT_VARIABLE sections ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${OBJDUMP} -h ${LIBRARY} failed (${status}): ${err}")
endif()
if(NOT sections MATCHES "\\.text +0*[1-9a-f]")
    message(FATAL_ERROR "${LIBRARY} holds no machine code:\n${sections}")
endif()
if(sections MATCHES "\\.gnu\\.lto_|\\.llvm\\.lto|\\.llvmbc")
    message(FATAL_ERROR "${LIBRARY} holds LTO code:\n${sections}")
endif()
