# Runs one scenario exactly as a user would (morvanta --headless --script FILE: the script's own
# "# options: ..." lines are read by the runner) and checks how it ends, as its comment lines say:
#   "# exit: N"          the exit code it must end with (default 0);
#   "# output: TEXT"     a text the runner's output must contain (any number of them).
# Texts cannot hold a semicolon.
# cmake -DMORVANTA=morvanta -DSCRIPT=file.scenario -P RunScenario.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${SCRIPT} _exit_lines REGEX "^# exit: ")
file(STRINGS ${SCRIPT} _output_lines REGEX "^# output: ")
set(_expected_exit 0)
if(_exit_lines)
    list(LENGTH _exit_lines _count)
    if(NOT _count EQUAL 1)
        message(FATAL_ERROR "${SCRIPT}: has more than one '# exit: N' line")
    endif()
    string(REGEX REPLACE "^# exit: *" "" _expected_exit "${_exit_lines}")
endif()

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
