# SPDX-License-Identifier: MIT
# cmake -DSOURCE_DIR=<project> -P spdx.cmake
# Fails unless every source, build and script file of the project names its
# licence in an SPDX line among its first two lines.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.inc ${SOURCE_DIR}/*.cmake ${SOURCE_DIR}/*.in
    ${SOURCE_DIR}/*.py ${SOURCE_DIR}/*.js ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/.ci/*)
list(FILTER files EXCLUDE REGEX "^(build|\\.git)/")
set(missing)
foreach(file IN LISTS files)
    file(STRINGS ${SOURCE_DIR}/${file} head LIMIT_COUNT 2)
    if(NOT head MATCHES "SPDX-License-Identifier: MIT")
        list(APPEND missing ${file})
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n" missing)
    message(FATAL_ERROR "no SPDX licence line in:\n${missing}")
endif()
