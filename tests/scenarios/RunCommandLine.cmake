# Runs morvanta with one command line and checks its exit code and a text of its output.
# cmake -DMORVANTA=morvanta "-DARGS=--fps|nan" -DEXIT=2 "-DOUTPUT=text" -P RunCommandLine.cmake
# ARGS separates the arguments with "|" (an argument may hold blanks and semicolons-free text).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" _args "${ARGS}")
# No time limit of its own: the test's (ctest's) is the one, so that a loaded machine is not
# mistaken for a hang twice over.
execute_process(COMMAND ${MORVANTA} ${_args} RESULT_VARIABLE _exit OUTPUT_VARIABLE _out
                ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
if(NOT _exit STREQUAL EXIT)
    message(FATAL_ERROR "morvanta ${ARGS}: exit ${_exit}, expected ${EXIT}; output:\n${_all}")
endif()
string(FIND "${_all}" "${OUTPUT}" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "morvanta ${ARGS}: the output lacks '${OUTPUT}'; output:\n${_all}")
endif()
