# SPDX-License-Identifier: MIT
# The README's Python commands on a copy of the source tree: a virtual
# environment that sees the system's packages, pip's install without build
# isolation, and a wheel by python3 -m build; then the package's tests on
# the install. Takes SOURCE_DIR, WORK_DIR, PYTHON, TESTS and REFERENCE.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/source
    PATTERN .git EXCLUDE
    REGEX "^${SOURCE_DIR}/build$" EXCLUDE)
set(source ${WORK_DIR}/source)
set(venv ${WORK_DIR}/venv)
execute_process(COMMAND ${PYTHON} -m venv --system-site-packages ${venv} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${venv}/bin/pip install --no-build-isolation --no-index --quiet .
    WORKING_DIRECTORY ${source} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${venv}/bin/python -m build --no-isolation --wheel --outdir ${WORK_DIR}/dist
    WORKING_DIRECTORY ${source} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB wheels ${WORK_DIR}/dist/rgbcolor-*.whl)
if(NOT wheels)
    message(FATAL_ERROR "python3 -m build made no wheel in ${WORK_DIR}/dist")
endif()
# The installed package, not the build tree's, from outside the source.
execute_process(COMMAND ${CMAKE_COMMAND} -E env RGBCOLOR_REFERENCE=${REFERENCE}
        ${venv}/bin/python -m pytest -q -p no:cacheprovider ${TESTS}
    WORKING_DIRECTORY ${WORK_DIR} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${venv}/bin/python -c "import rgbcolor, sys; sys.exit(not rgbcolor.__file__.startswith('${venv}'))"
    COMMAND_ERROR_IS_FATAL ANY)
