# SPDX-License-Identifier: MIT
# Makes the tarball and the Debian package with CPack and checks what each
# holds: exactly the programs, the headers, the library, the package files and
# the documents. Takes CPACK, CONFIG_FILE, BUILD_TYPE, WORK_DIR, VERSION,
# LIBDIR, SHARED, FMT (whether rgbcolor::fmt is built), DESCRIPTION, DPKG_DEB and
# ARCHITECTURE, the Debian architecture the package must name (not checked
# when empty).
file(REMOVE_RECURSE ${WORK_DIR})

string(REGEX MATCH "^[0-9]+" major ${VERSION})
if(SHARED)
    set(libraries librgbcolor.so librgbcolor.so.${major} librgbcolor.so.${VERSION})
else()
    set(libraries librgbcolor.a)
endif()
if(BUILD_TYPE)
    string(TOLOWER ${BUILD_TYPE} config)
else()
    set(config noconfig)
endif()
set(expected bin/colorpow bin/colorsum include/RGBColor.h include/rgbcolor/RGBColor.h include/rgbcolor/SRGB.h include/rgbcolor/Transfer.h include/rgbcolor/Primaries.h
    include/rgbcolor/Perceptual.h include/rgbcolor/CSS.h
    include/rgbcolor/charconv.h include/rgbcolor/format.h include/rgbcolor/fmt.h
    share/rgbcolor/source/RGBColor.cpp share/rgbcolor/source/detail/Precision.h
    ${LIBDIR}/pkgconfig/rgbcolor.pc
    ${LIBDIR}/cmake/rgbcolor/rgbcolorConfig.cmake
    ${LIBDIR}/cmake/rgbcolor/rgbcolorConfigVersion.cmake
    ${LIBDIR}/cmake/rgbcolor/rgbcolorTargets.cmake
    ${LIBDIR}/cmake/rgbcolor/rgbcolorTargets-${config}.cmake
    share/doc/rgbcolor/LICENSE share/doc/rgbcolor/README.md)
if(FMT)
    list(APPEND expected ${LIBDIR}/pkgconfig/rgbcolor-fmt.pc ${LIBDIR}/cmake/rgbcolor/rgbcolorFmtTargets.cmake)
endif()
foreach(library IN LISTS libraries)
    list(APPEND expected ${LIBDIR}/${library})
endforeach()
list(SORT expected)

# check_contents(<package> <listing> <prefix regex>): every file of the listing,
# its leading path and prefix taken off, must be one expected, and all must be.
function(check_contents package listing prefix)
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    set(files)
    foreach(line IN LISTS lines)
        if(line MATCHES "/$")
            continue()
        endif()
        string(REGEX REPLACE "^.* ${prefix}|^${prefix}" "" file "${line}")
        string(REGEX REPLACE " -> .*$" "" file "${file}")
        list(APPEND files ${file})
    endforeach()
    list(SORT files)
    if(NOT files STREQUAL expected)
        message(FATAL_ERROR "${package} holds\n${listing}\ninstead of\n${expected}")
    endif()
endfunction()

foreach(generator TGZ DEB)
    execute_process(
        COMMAND ${CPACK} -G ${generator} -C "${BUILD_TYPE}" --config ${CONFIG_FILE} -B ${WORK_DIR}
        OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "cpack -G ${generator} failed:\n${log}")
    endif()
endforeach()

file(GLOB tarball ${WORK_DIR}/rgbcolor-${VERSION}-*.tar.gz)
file(GLOB deb ${WORK_DIR}/rgbcolor_${VERSION}_*.deb)
if(NOT tarball OR NOT deb)
    file(GLOB made ${WORK_DIR}/*)
    message(FATAL_ERROR "cpack made ${made}, not rgbcolor-${VERSION}-*.tar.gz and rgbcolor_${VERSION}_*.deb")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${tarball}
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
check_contents(${tarball} "${listing}" "rgbcolor-${VERSION}-[^/]+/")

execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
check_contents(${deb} "${listing}" "\\./usr/")

foreach(field Package Version Maintainer Description Depends Architecture)
    execute_process(COMMAND ${DPKG_DEB} -f ${deb} ${field}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${field} "${value}")
endforeach()
# The programs need the C and C++ runtimes, which dpkg-shlibdeps names: GCC's
# libstdc++, or LLVM's libc++ in a libc++ build.
if(NOT Package STREQUAL "rgbcolor" OR NOT Version STREQUAL VERSION OR NOT Maintainer
   OR NOT Description MATCHES "^${DESCRIPTION}" OR NOT Depends MATCHES "libc6"
   OR NOT Depends MATCHES "libstdc\\+\\+|libc\\+\\+1"
   OR (ARCHITECTURE AND NOT Architecture STREQUAL ARCHITECTURE))
    message(FATAL_ERROR "${deb} says Package '${Package}', Version '${Version}', "
        "Maintainer '${Maintainer}', Description '${Description}', Depends '${Depends}', "
        "Architecture '${Architecture}'")
endif()
