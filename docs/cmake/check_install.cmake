# Installs the build into a fresh prefix and checks what a user gets there.
# Arguments: BUILD_DIR, PREFIX, SOURCE_DIR, C_COMPILER, C_FLAGS (may be empty).

file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

foreach(file bin/capacity_analysis share/man/man1/capacity_analysis.1
             bin/capacity_view share/man/man1/capacity_view.1
             bin/capacity_assess_many share/man/man1/capacity_assess_many.1
             bin/capacity_check share/man/man1/capacity_check.1
             share/capacity_analysis/schema/input.schema.json
             share/capacity_analysis/schema/report.schema.json
             include/capacity.h lib/libcapacity.a lib/pkgconfig/capacity.pc)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed under ${PREFIX}")
  endif()
endforeach()

foreach(page capacity_analysis.1 capacity_view.1)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/docs/${page}
            ${PREFIX}/share/man/man1/${page}
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "the installed manual page differs from docs/${page}")
  endif()
endforeach()

# The installed binary runs on its own: a shipped example gives a report.
execute_process(
  COMMAND ${PREFIX}/bin/capacity_analysis -run-id installed
  INPUT_FILE ${SOURCE_DIR}/examples/february-2021.json
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed binary failed (${status}): ${err}")
endif()
if(NOT report MATCHES "^\\{\"runId\":\"installed\",.*\"progressScore\":0\\.92}")
  message(FATAL_ERROR "unexpected report from the installed binary: ${report}")
endif()

# The installed viewer turns that report into the example's summary.
file(WRITE ${PREFIX}/installed.report.json "${report}")
execute_process(
  COMMAND ${PREFIX}/bin/capacity_view -text ${PREFIX}/installed.report.json
  RESULT_VARIABLE status OUTPUT_VARIABLE summary ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed capacity_view failed (${status}): ${err}")
endif()
if(NOT summary MATCHES "^Required demand is covered in total, but 1 role is short by 20 hours")
  message(FATAL_ERROR "unexpected summary from the installed capacity_view: ${summary}")
endif()
# An integrator's C program builds against the installed header and library
# alone, with the flags capacity.pc gives, and writes the tool's report.
file(STRINGS ${PREFIX}/lib/pkgconfig/capacity.pc libs REGEX "^Libs:")
string(REGEX REPLACE "^Libs: " "" libs "${libs}")
string(REPLACE "\${libdir}" "${PREFIX}/lib" libs "${libs}")
separate_arguments(libs UNIX_COMMAND "${libs}")
execute_process(
  COMMAND ${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${C_FLAGS} -I${PREFIX}/include
          ${SOURCE_DIR}/tests/engine/assess_stdin.c ${libs} -o ${PREFIX}/assess_stdin
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a C program does not build on the installed engine (${status}):\n${out}${err}")
endif()
execute_process(
  COMMAND ${PREFIX}/assess_stdin installed
  INPUT_FILE ${SOURCE_DIR}/examples/february-2021.json
  RESULT_VARIABLE status OUTPUT_VARIABLE engineReport ERROR_VARIABLE err)
string(REGEX REPLACE "\"createdAtISO\":\"[^\"]*\"" "" engineReport "${engineReport}")
string(REGEX REPLACE "\"createdAtISO\":\"[^\"]*\"" "" toolReport "${report}")
if(NOT status EQUAL 0 OR NOT engineReport STREQUAL toolReport)
  message(FATAL_ERROR "the installed engine's report differs from the tool's (${status}): ${err}")
endif()

file(REMOVE_RECURSE ${PREFIX})
