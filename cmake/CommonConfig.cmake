# One INTERFACE target that carries the language level, warnings and sanitizers for every target.
add_library(ovrin_common_flags INTERFACE)
target_compile_features(ovrin_common_flags INTERFACE cxx_std_20)
target_compile_options(ovrin_common_flags INTERFACE -Wall -Wextra)
# g++ 12 reports std::variant copies inside std::variant as maybe-uninitialized, and assigning a
# string literal to a std::string at -O3 as a restrict overlap: known false positives of that
# compiler that say nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(ovrin_common_flags INTERFACE -Wno-maybe-uninitialized -Wno-restrict)
endif()
target_compile_definitions(ovrin_common_flags INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

option(OVRIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(OVRIN_SANITIZE)
    target_compile_options(
        ovrin_common_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                     -fno-sanitize-recover=undefined)
    target_link_options(ovrin_common_flags INTERFACE -fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage, not only the fuzz targets themselves.
if(OVRIN_FUZZ)
    target_compile_options(ovrin_common_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                        -fno-omit-frame-pointer)
    target_link_options(ovrin_common_flags INTERFACE -fsanitize=address,undefined)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# Gives a library of src/ an include root of its own: a folder in the build tree where its source
# folder is linked under its path from src/. Headers are named from src/ ("support/library.h"),
# and a target sees the headers of the libraries it links and of no other, so an edge the
# CMake files do not declare fails to compile. The two libraries of one folder share its headers.
function(ovrin_library_headers target)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
