# Installs the build into a fresh prefix and checks what a user gets there.
# Arguments: BUILD_DIR, PREFIX, SOURCE_DIR.

file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

foreach(file bin/capacity_analysis share/man/man1/capacity_analysis.1
             share/capacity_analysis/schema/input.schema.json
             share/capacity_analysis/schema/report.schema.json)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed under ${PREFIX}")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/docs/capacity_analysis.1
          ${PREFIX}/share/man/man1/capacity_analysis.1
  RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the installed manual page differs from docs/capacity_analysis.1")
endif()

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
file(REMOVE_RECURSE ${PREFIX})
