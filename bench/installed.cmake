# SPDX-License-Identifier: MIT
# cmake -DPREFIX=<install> -DSOURCE_DIR=<bench/installed> -DWORK_DIR=<dir>
#       -DGENERATOR=<generator> "-DCOMPILERS=<c++;...>" -DREPETITIONS=<n>
#       [-DPYTHON=<python3> -DSCRIPT=<installed_ratios.py>] -P installed.cmake
# Builds bench/installed against the install in PREFIX with each compiler,
# with IPO, runs both of its programs over RGBColor and the plain struct, and
# prints the table of installed_ratios.py.
set(jsons)
foreach(compiler IN LISTS COMPILERS)
    get_filename_component(name ${compiler} NAME)
    set(build ${WORK_DIR}/${name})
    execute_process(
        COMMAND ${CMAKE_COMMAND} --fresh -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${compiler} -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DCMAKE_PREFIX_PATH=${PREFIX}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    foreach(link color inline)
        set(json ${build}/color_bench_${link}.json)
        message(STATUS "installed bench: ${name}, rgbcolor::${link}")
        execute_process(
            COMMAND ${build}/color_bench_${link} "--benchmark_filter=<(RGBColor|Plain)>"
                --benchmark_repetitions=${REPETITIONS} --benchmark_min_time=0.05
                --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true
                --benchmark_out=${json} --benchmark_out_format=json
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND jsons ${name}:${link}=${json})
    endforeach()
endforeach()
if(PYTHON)
    execute_process(COMMAND ${PYTHON} ${SCRIPT} ${jsons} COMMAND_ERROR_IS_FATAL ANY)
endif()
