# Installs the build into a fresh prefix, moves the prefix elsewhere and runs the installed
# morvanta-target on the virtual camera: it must find the card images under its own prefix, with
# no path of the source or build tree to help it.
#   cmake -DBUILD=<build dir> -DTRACKER=<tracker file> -P InstalledTool.cmake
# The prefix lies under the system's temporary folder, outside the build tree, whose own shipped
# files a program inside it would otherwise find.
set(_temp /tmp)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(_temp "$ENV{TMPDIR}")
endif()
string(RANDOM LENGTH 12 _tag)
set(_root ${_temp}/morvanta-install-${_tag})
file(REMOVE_RECURSE ${_root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${_root}/first
                RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${_rc})")
endif()
file(RENAME ${_root}/first ${_root}/moved)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MORVANTA_ASSETS_DIR
                        ${_root}/moved/bin/morvanta-target track --target ${TRACKER}
                        --camera virtual --frames 2
                WORKING_DIRECTORY ${_root}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
file(REMOVE_RECURSE ${_root})
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "found in 2 of 2 frames")
    message(FATAL_ERROR "the installed, moved morvanta-target did not track (exit ${_rc}):\n"
                        "${_out}\n${_err}")
endif()
