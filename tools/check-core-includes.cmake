# Fails when a core source includes anything but QtCore, QtGui, the C++
# standard library or another core unit (never a widget, never the window):
# the rule of tools/coreincludes.cmake, which also finds the cores.
#   cmake -DFILES="a.cpp;b.h" -DROOT=<src folder> -DQT_DIRS="<QtCore dir>;<QtGui dir>"
#         -DLIBRARY_HEADERS="podofo/;..." -P check-core-includes.cmake
cmake_policy(SET CMP0057 NEW)  # IN_LIST
include(${CMAKE_CURRENT_LIST_DIR}/coreincludes.cmake)
set(core_units "")
foreach(f ${FILES})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  string(REGEX REPLACE "\\.[^./]+$" "" unit ${rel})
  list(APPEND core_units ${unit})
endforeach()

set(bad "")
foreach(f ${FILES})
  vaxo_sort_includes(${f} ${ROOT} "${QT_DIRS}" "${LIBRARY_HEADERS}" headers wrong)
  list(APPEND bad ${wrong})
  foreach(header ${headers})
    string(REGEX REPLACE "\\.[^./]+$" "" unit ${header})
    if(NOT unit IN_LIST core_units)
      list(APPEND bad "${f}: \"${header}\" is not a core unit")
    endif()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "A core includes what it must not:\n  ${text}")
endif()
