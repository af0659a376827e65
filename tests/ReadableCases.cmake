# Fails when a value-parameterised test shows its case as raw bytes ("GetParam() = 16-byte object
# <...>"), which is what gtest prints for a case type without a PrintTo.
#   cmake -DBINARIES=<test executable>|<...> -P ReadableCases.cmake
set(_bad "")
string(REPLACE "|" ";" _binaries "${BINARIES}")
foreach(_binary ${_binaries})
    execute_process(COMMAND ${_binary} --gtest_list_tests OUTPUT_VARIABLE _list RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "${_binary} --gtest_list_tests failed (${_rc})")
    endif()
    string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" _lines "${_list}")
    foreach(_line ${_lines})
        string(APPEND _bad "\n  ${_binary}: ${_line}")
    endforeach()
endforeach()
if(_bad)
    message(FATAL_ERROR "cases shown as bytes; give their case type a PrintTo:${_bad}")
endif()
