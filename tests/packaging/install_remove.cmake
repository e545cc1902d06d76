# Installs the package with dpkg into an empty system folder WORK (its own dpkg database, so the
# machine's is never touched), then removes it: afterwards no file is left in WORK but dpkg's
# own records.
file(REAL_PATH "${DEB}" DEB)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/var/lib/dpkg/info ${WORK}/var/lib/dpkg/updates)
file(TOUCH ${WORK}/var/lib/dpkg/status ${WORK}/var/lib/dpkg/available)
# Its libraries are not in the empty database, and nothing else there has triggers.
set(dpkg dpkg --root=${WORK} --force-not-root --force-depends --no-triggers)

execute_process(
    COMMAND ${dpkg} --install ${DEB}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg --install failed (${result}):\n${output}")
endif()
foreach(path usr/bin/torvadin usr/share/ovrin-torvadin/Help.rtf)
    if(NOT EXISTS ${WORK}/${path})
        message(SEND_ERROR "/${path} was not installed")
    endif()
endforeach()

execute_process(
    COMMAND ${dpkg} --remove ovrin-torvadin
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg --remove failed (${result}):\n${output}")
endif()
file(
    GLOB_RECURSE left
    LIST_DIRECTORIES false
    RELATIVE ${WORK}
    ${WORK}/*)
list(FILTER left EXCLUDE REGEX "^var/lib/dpkg/")
if(left)
    message(SEND_ERROR "left behind after removal: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
