# The version the build says, the newest release of the AppStream metadata and the top entry
# of the package changelog are one and the same, and the metadata and the package's description
# DESCRIPTION name every program of PROGRAMS (comma-separated) that the package installs.
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\"")
    message(FATAL_ERROR "${METAINFO} names no release")
endif()
set(release ${CMAKE_MATCH_1})
file(STRINGS ${CHANGELOG} top LIMIT_COUNT 1)
if(NOT top MATCHES "^ovrin-torvadin \\(([^)]+)\\)")
    message(FATAL_ERROR "${CHANGELOG} does not start with an entry: ${top}")
endif()
set(changelog ${CMAKE_MATCH_1})
if(NOT release STREQUAL VERSION OR NOT changelog STREQUAL VERSION)
    message(
        FATAL_ERROR
            "version ${VERSION}, metadata release ${release}, changelog ${changelog}: they must agree"
    )
endif()

string(REPLACE "," ";" programs "${PROGRAMS}")
file(READ ${DESCRIPTION} description)
foreach(program IN LISTS programs)
    if(NOT description MATCHES "\\(${program}\\)")
        message(SEND_ERROR "${DESCRIPTION} does not name ${program}")
    endif()
    if(NOT metainfo MATCHES "<binary>${program}</binary>")
        message(SEND_ERROR "${METAINFO} does not name ${program} among the binaries it provides")
    endif()
endforeach()
