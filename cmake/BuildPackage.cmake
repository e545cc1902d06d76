# Builds the Debian package in a release folder of its own: cmake -P cmake/BuildPackage.cmake
#   SOURCE  the source folder (default: the one holding this script)
#   BUILD   the build folder (default: SOURCE/build/package)
#   JOBS    parallel jobs (default 2)
# Used by "make package" and by the packaging tests, so that both build the same package.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH default_source)
if(NOT SOURCE)
    set(SOURCE ${default_source})
endif()
if(NOT BUILD)
    set(BUILD ${SOURCE}/build/package)
endif()
if(NOT JOBS)
    set(JOBS 2)
endif()
set(generator)
if(NOT EXISTS ${BUILD}/CMakeCache.txt)
    find_program(NINJA ninja)
    if(NINJA)
        set(generator -G Ninja)
    endif()
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} ${generator} -DCMAKE_BUILD_TYPE=Release
            -DOVRIN_BUILD_TESTS=OFF -DOVRIN_BUILD_BENCH=OFF -DOVRIN_PACKAGE=ON
    WORKING_DIRECTORY ${SOURCE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} -j ${JOBS} --target package
                        COMMAND_ERROR_IS_FATAL ANY)
