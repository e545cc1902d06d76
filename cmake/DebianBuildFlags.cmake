# A package build takes Debian's hardening flags (stack protector, fortified functions, read-only
# relocations, immediate binding), as dpkg-buildflags gives them to every Debian package. The
# optimisation level stays the build type's, and no debug information is made: the package
# installs stripped programs.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE debian_${kind}
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
separate_arguments(compile_flags UNIX_COMMAND "${debian_CXXFLAGS}")
list(FILTER compile_flags EXCLUDE REGEX "^-(g|O.*)$")
list(JOIN compile_flags " " debian_CXXFLAGS)
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
