# PROGRAM --help (and COMMAND --help for each command it lists) and its man page MAN_PAGE name
# the same commands and the same long options.
execute_process(
    COMMAND ${PROGRAM} --help
    RESULT_VARIABLE result
    OUTPUT_VARIABLE help)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" listed "${help}")
set(help_commands)
foreach(line IN LISTS listed)
    string(STRIP "${line}" command)
    list(APPEND help_commands ${command})
    execute_process(
        COMMAND ${PROGRAM} ${command} --help
        RESULT_VARIABLE result
        OUTPUT_VARIABLE command_help)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${result})")
    endif()
    string(APPEND help "${command_help}")
endforeach()
string(REGEX MATCHALL "--[a-z][a-z0-9-]*" help_options "${help}")

file(READ ${MAN_PAGE} man)
string(REPLACE "\\-" "-" man "${man}")
string(REGEX MATCHALL "--[a-z][a-z0-9-]*" man_options "${man}")
set(man_commands)
string(FIND "${man}" "\n.SH COMMANDS\n" start)
if(start GREATER -1)
    string(SUBSTRING "${man}" ${start} -1 section)
    string(SUBSTRING "${section}" 1 -1 section)
    string(FIND "${section}" "\n.SH " end) # up to the next section
    string(SUBSTRING "${section}" 0 ${end} section)
    string(REGEX MATCHALL "\\.TP\n(\\\\fB|\\.B )[a-z][a-z0-9-]*" items "${section}")
    foreach(
        item IN
        LISTS
        items)
        string(REGEX REPLACE "^\\.TP\n(\\\\fB|\\.B )" "" command "${item}")
        list(APPEND man_commands ${command})
    endforeach()
endif()

foreach(kind options commands)
    foreach(side help man)
        list(REMOVE_DUPLICATES ${side}_${kind})
        list(SORT ${side}_${kind})
    endforeach()
    if(NOT "${help_${kind}}" STREQUAL "${man_${kind}}")
        message(
            SEND_ERROR "${kind} differ\n  --help:   ${help_${kind}}\n  man page: ${man_${kind}}")
    endif()
endforeach()
if(NOT help_options)
    message(FATAL_ERROR "no options found in ${PROGRAM} --help")
endif()
