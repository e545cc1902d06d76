# The package unpacked (dpkg -x) into WORK: each of PROGRAMS (comma-separated) answers --help,
# the company tool makes a company with the libraries the package depends on, and the documents
# lie where the programs look for them when installed (../share/ovrin-torvadin from /usr/bin).
file(REAL_PATH "${DEB}" DEB)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND dpkg -x ${DEB} ${WORK} COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
    execute_process(
        COMMAND ${WORK}/usr/bin/${program} --help
        RESULT_VARIABLE result
        OUTPUT_VARIABLE help)
    if(NOT result EQUAL 0 OR NOT help MATCHES "usage: ${program} ")
        message(SEND_ERROR "${program} --help gave ${result}:\n${help}")
    endif()
endforeach()

set(ENV{OVRIN_HOME} ${WORK}/home)
execute_process(
    COMMAND ${WORK}/usr/bin/torvadin-company create ${WORK}/home/Company --name "Smoke Test Ltd"
    RESULT_VARIABLE result
    ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/home/Company/setup.dta)
    message(SEND_ERROR "the unpacked torvadin-company could not create a company: ${error}")
endif()

foreach(document Help.rtf Eula.rtf)
    set(installed ${WORK}/usr/bin/../share/ovrin-torvadin/${document})
    if(NOT EXISTS ${installed})
        message(SEND_ERROR "${document} is not in ../share/ovrin-torvadin beside /usr/bin")
        continue()
    endif()
    file(SHA256 ${installed} got)
    file(SHA256 ${DOCS}/${document} want)
    if(NOT got STREQUAL want)
        message(SEND_ERROR "the packaged ${document} differs from docs/${document}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
