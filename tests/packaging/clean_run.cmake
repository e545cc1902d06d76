# Runs COMMAND (its arguments separated by "|") and fails when it fails or, unless
# ALLOW_OUTPUT is on, when it has anything to say: the validators print only what they find.
string(REPLACE "|" ";" command "${COMMAND}")
list(GET command 0 tool)
find_program(tool_path ${tool})
if(NOT tool_path)
    message(FATAL_ERROR "${tool} is missing: run make deps")
endif()
execute_process(
    COMMAND ${command}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${tool} failed (${result})")
endif()
if(NOT ALLOW_OUTPUT AND NOT output STREQUAL "")
    message(FATAL_ERROR "${tool} reported findings")
endif()
