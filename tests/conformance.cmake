# Runs the conformance runner and keeps its last line, the summary, in a file
# that scripts/test prints after ctest. The runner's whole output goes to this
# test's output too, so --output-on-failure shows the failing cases.
# Arguments: RUNNER, BINARY, DISPUTED, SUMMARY.

file(REMOVE ${SUMMARY})
execute_process(
  COMMAND ${RUNNER} ${BINARY} ${DISPUTED}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(STRIP "${out}" stripped)
string(REGEX REPLACE ".*\n" "" last "${stripped}")
file(WRITE ${SUMMARY} "${last}\n")
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "conformance runner exited with status ${status}: ${last}")
endif()
if(NOT last MATCHES "^[0-9]+ passed, 0 failed, [0-9]+ skipped$")
  message(FATAL_ERROR "the conformance runner ended without its summary line: ${last}")
endif()
