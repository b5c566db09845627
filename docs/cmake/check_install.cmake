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
             bin/capacity_view share/man/man1/capacity_view.1
             bin/capacity_assess_many share/man/man1/capacity_assess_many.1
             bin/capacity_check share/man/man1/capacity_check.1
             share/capacity_analysis/schema/input.schema.json
             share/capacity_analysis/schema/report.schema.json)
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
file(REMOVE_RECURSE ${PREFIX})
