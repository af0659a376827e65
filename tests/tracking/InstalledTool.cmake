# Installs the build into a fresh prefix, moves the prefix elsewhere and runs the installed
# morvanta-target on the virtual camera: it must find the card images under its own prefix, with
# no path of the source or build tree to help it. Then on a video file: it must load the capture
# module from its own prefix (a file that is no video is then refused as such), and once the
# module is taken away, say that the module is missing.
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
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "found in 2 of 2 frames")
    file(REMOVE_RECURSE ${_root})
    message(FATAL_ERROR "the installed, moved morvanta-target did not track (exit ${_rc}):\n"
                        "${_out}\n${_err}")
endif()

set(_module ${_root}/moved/lib/morvanta/morvanta-capture.so)
if(NOT EXISTS ${_module})
    file(REMOVE_RECURSE ${_root})
    message(FATAL_ERROR "cmake --install did not install the capture module as ${_module}")
endif()
file(WRITE ${_root}/clip.avi "no video in here")
foreach(_case installed removed)
    if(_case STREQUAL "removed")
        file(REMOVE ${_module})
        set(_expected "capture module morvanta-capture.so, which is not installed with this program")
    else()
        set(_expected "video file .*clip.avi cannot be opened as a video")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MORVANTA_ASSETS_DIR
                            ${_root}/moved/bin/morvanta-target track --target ${TRACKER}
                            --camera ${_root}/clip.avi --frames 2
                    WORKING_DIRECTORY ${_root}
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    if(_rc EQUAL 0 OR NOT _err MATCHES "${_expected}")
        file(REMOVE_RECURSE ${_root})
        message(FATAL_ERROR "with the capture module ${_case}, the installed morvanta-target "
                            "said (exit ${_rc}), not \"${_expected}\":\n${_out}\n${_err}")
    endif()
endforeach()
file(REMOVE_RECURSE ${_root})
