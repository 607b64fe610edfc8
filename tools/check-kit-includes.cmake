# Fails when a kit includes a header of the program above the kits: the
# kits are the program's own layer over the platform and know nothing of
# the book, its conversion or its window. A header of the program counts
# however it is written: "window/window1.h" or <window/window1.h>.
#   cmake -DFILES="a.cpp;b.h" -DROOT=<src folder> -P check-kit-includes.cmake
set(bad "")
foreach(f ${FILES})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/[^\"]+\"" AND NOT CMAKE_MATCH_1 STREQUAL "kits")
      list(APPEND bad "${f}: ${line}")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>/]+)/[^>]+>")
      set(folder ${CMAKE_MATCH_1})
      if(IS_DIRECTORY ${ROOT}/${folder} AND NOT folder STREQUAL "kits")
        list(APPEND bad "${f}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "A kit includes what lies above the kits:\n  ${text}")
endif()
