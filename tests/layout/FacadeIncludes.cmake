# SPDX-License-Identifier: MIT
# Fails when a source outside the frame, the link, the tools and the benchmarks includes the
# link's facade, the functions that reach the recorder. The window reaches it through the
# frame's door only. The import library lies beside the link (kemoctl and the frame use it) and
# the suites test the link itself.
set(allowed "^(app/frame|link|tools|bench|import|tests)/")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.cc ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp)
set(offenders)
foreach(source ${sources})
    if(source MATCHES "^(build[^/]*|\\.git)/" OR source MATCHES "${allowed}")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*/)?LinkFacade\\.h[\">]")
    if(lines)
        list(APPEND offenders ${source})
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " named)
    message(FATAL_ERROR "These reach the recorder past the frame's door:\n  ${named}")
endif()
