# SPDX-License-Identifier: MIT
# Fails when a build file names a source by a "../" path: every folder builds what lies in it,
# and a target needs another's code through that target.
file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/*/CMakeLists.txt ${SOURCE_DIR}/*.cmake)
set(offenders)
foreach(list_file ${lists})
    if(list_file MATCHES "^(build[^/]*|\\.git)/")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${list_file} lines REGEX "\\.\\./")
    foreach(line ${lines})
        if(NOT line MATCHES "^[ \t]*#")
            list(APPEND offenders "${list_file}: ${line}")
        endif()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " named)
    message(FATAL_ERROR "Source lists that reach out of their folder:\n  ${named}")
endif()
