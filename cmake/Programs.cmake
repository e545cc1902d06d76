# The programs the Debian package installs, each named once where it is built:
#   ovrin_program(torvadin-company HELP)
# installs it to /usr/bin with its man page docs/man/<name>.1. HELP says it answers --help; the
# tests then hold the options it lists against the man page.
function(ovrin_program name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "HELP" "" "")
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/docs/man/${name}.1)
        message(FATAL_ERROR "${name} has no man page: write docs/man/${name}.1")
    endif()
    set_property(GLOBAL APPEND PROPERTY OVRIN_PROGRAMS ${name})
    if(ARG_HELP)
        set_property(GLOBAL APPEND PROPERTY OVRIN_PROGRAMS_WITH_HELP ${name})
    endif()
endfunction()
