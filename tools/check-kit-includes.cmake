# Fails when a kit includes a header of the program above the kits: the
# kits are the program's own layer over the platform and know nothing of
# the book, its conversion or its window.
#   cmake -DFILES="a.cpp;b.h" -P check-kit-includes.cmake
set(bad "")
foreach(f ${FILES})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/[^\"]+\"" AND NOT CMAKE_MATCH_1 STREQUAL "kits")
      list(APPEND bad "${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "A kit includes what lies above the kits:\n  ${text}")
endif()
