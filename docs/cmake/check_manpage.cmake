# Renders the manual page the way man(1) does (preconv first, -k, for the
# German pages' UTF-8) and fails on any warning.
# Arguments: GROFF, PAGE, WORK_DIR, and the sections and words the page must
# hold as SECTIONS and WORDS (lists separated by '|').

function(render out_var)
  execute_process(
    COMMAND ${GROFF} -k -man -Tutf8 -ww ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff ${ARGN} failed with status ${status}:\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${out_var}_warnings "${err}" PARENT_SCOPE)
endfunction()

# The check must be able to see a warning at all: a page with an undefined
# macro has to produce one.
set(broken ${WORK_DIR}/broken-manpage.1)
file(WRITE ${broken} ".TH BROKEN 1\n.SH NAME\nbroken \\- page\n.NOSUCHMACRO\n")
render(ignored -z ${broken})
if(ignored_warnings STREQUAL "")
  message(FATAL_ERROR "groff -ww reported nothing for a page with an undefined macro")
endif()

# The default line length and the 80 columns that MANWIDTH=80 gives.
foreach(width "" "-rLL=80n" "-rLL=65n")
  render(ignored -z ${width} ${PAGE})
  if(NOT ignored_warnings STREQUAL "")
    message(FATAL_ERROR "groff warnings for ${PAGE} ${width}:\n${ignored_warnings}")
  endif()
endforeach()

# And it must be the manual: every section a reader looks for is there.
render(text -P-cbu -rLL=80n ${PAGE})
string(REPLACE "|" ";" sections "${SECTIONS}")
string(REPLACE "|" ";" words "${WORDS}")
foreach(section IN LISTS sections)
  string(FIND "${text}" "\n${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered page has no section ${section}")
  endif()
endforeach()
foreach(word IN LISTS words)
  string(FIND "${text}" "${word}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered page does not mention ${word}")
  endif()
endforeach()
