# Runs one scenario that must not pass and checks how it ends: the exit code given by the script's
# "# exit: N" line and every text of its "# output: TEXT" lines in the runner's output.
# cmake -DMORVANTA=path/to/morvanta -DSCRIPT=file.scenario -P ExpectRun.cmake
file(STRINGS ${SCRIPT} _exit_lines REGEX "^# exit: ")
file(STRINGS ${SCRIPT} _output_lines REGEX "^# output: ")
list(LENGTH _exit_lines _count)
if(NOT _count EQUAL 1)
    message(FATAL_ERROR "${SCRIPT}: needs exactly one '# exit: N' line")
endif()
string(REGEX REPLACE "^# exit: *" "" _expected_exit "${_exit_lines}")

execute_process(COMMAND ${MORVANTA} --headless --script ${SCRIPT}
                RESULT_VARIABLE _exit OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
if(NOT _exit STREQUAL _expected_exit)
    message(FATAL_ERROR "${SCRIPT}: exit ${_exit}, expected ${_expected_exit}; output:\n${_all}")
endif()
foreach(_line IN LISTS _output_lines)
    string(REGEX REPLACE "^# output: " "" _text "${_line}")
    string(FIND "${_all}" "${_text}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "${SCRIPT}: the output lacks '${_text}'; output:\n${_all}")
    endif()
endforeach()
message(STATUS "${SCRIPT}: exit ${_exit} as expected\n${_all}")
