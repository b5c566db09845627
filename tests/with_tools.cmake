# Runs a test's command with the programs it needs looked up when the test
# runs, not when the tree was configured: a program installed since then is
# found by the next ctest, and a missing one fails the test with the Debian
# package that holds it (the test never vanishes or passes as skipped).
#   cmake "-DTOOLS=NAME=PACKAGE|..." -P with_tools.cmake -- COMMAND...
# NAME may list alternatives separated by ',' (chromium,chromium-browser).
# In COMMAND, {NAME} stands for the path found for NAME's first alternative.
# (CMake passes the command on as a list: no argument may hold a semicolon.)
# Each is looked up in /usr/bin first: Debian's python3 owns the modules
# that scripts/setup installs, not a python3 that comes earlier on PATH.

set(command)
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "with_tools.cmake: no command after --")
endif()

string(REPLACE "|" ";" tools "${TOOLS}")
foreach(tool IN LISTS tools)
  string(REGEX MATCH "^([^=]+)=(.+)$" ignored "${tool}")
  set(package "${CMAKE_MATCH_2}")
  string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
  list(GET names 0 name)
  set(found found_${name})
  find_program(${found} NAMES ${names} PATHS /usr/bin NO_DEFAULT_PATH NO_CACHE)
  if(NOT ${found})
    find_program(${found} NAMES ${names} NO_CACHE)
  endif()
  if(NOT ${found})
    message(FATAL_ERROR "needed program ${name} not found: install the package ${package} "
                        "(apt-get install ${package}, or scripts/setup tests)")
  endif()
  set(replaced)
  foreach(argument IN LISTS command)
    string(REPLACE "{${name}}" "${${found}}" argument "${argument}")
    list(APPEND replaced "${argument}")
  endforeach()
  set(command "${replaced}")
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  list(JOIN command " " shown)
  message(FATAL_ERROR "${shown} ended with status ${status}")
endif()
