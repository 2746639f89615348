# SPDX-License-Identifier: MIT
# Installs the library from inside another project built with IPO, then links
# that install with another compiler. Takes CONSUMER_DIR, SOURCE_DIR,
# GENERATOR, BUILDER and BUILDER_OPTIONS (the compiler of the project that
# pulls the library in, and its linker options), USER (the compiler that
# links the install), WORK_DIR, LIBDIR, OBJDUMP, EXPECTED and LAUNCHER.
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(tree ${WORK_DIR}/tree)
set(prefix ${WORK_DIR}/prefix)
set(user ${WORK_DIR}/user)
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${tree} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${BUILDER}
        -DCMAKE_BUILD_TYPE=Release -DRGBCOLOR_SOURCE_DIR=${SOURCE_DIR} -DRGBCOLOR_VIA=add_subdirectory
        -DRGBCOLOR_INSTALL=ON -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON ${BUILDER_OPTIONS}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${tree} --prefix ${prefix} COMMAND_ERROR_IS_FATAL ANY)

# What was installed is machine code, which the other compiler links.
execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DLIBRARY=${prefix}/${LIBDIR}/librgbcolor.a
    -P ${CMAKE_CURRENT_LIST_DIR}/machine_code_only.cmake COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${user} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${USER}
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${user} COMMAND_ERROR_IS_FATAL ANY)
expect_output("${EXPECTED}" ${LAUNCHER} ${user}/consumer)
