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

# A translated page says everything its English original says: every option
# the original names (as typed, \- and all), every term it explains, every
# exit status it lists, section for section.
if(NOT ENGLISH)
  return()
endif()

# The options a page names: a backslash-hyphen, or two, and a lower-case
# word, standing on their own (not the hyphen inside ward\-march or 1.5e\-1).
function(options_of page out_var)
  file(READ ${page} source)
  string(REGEX MATCHALL "(^|[^A-Za-z0-9\\\\])(\\\\-)+[a-z][a-z0-9]*(\\\\-[a-z0-9]+)*" found "${source}")
  set(options "")
  foreach(match IN LISTS found)
    string(REGEX REPLACE "^[^\\\\]" "" option "${match}")
    string(REPLACE "\\-" "-" option "${option}")
    list(APPEND options "${option}")
  endforeach()
  list(REMOVE_DUPLICATES options)
  list(SORT options)
  set(${out_var} "${options}" PARENT_SCOPE)
endfunction()

# The exit statuses a page lists: the tags of its exit-status section.
function(statuses_of page heading out_var)
  file(READ ${page} source)
  string(FIND "${source}" "\n.SH ${heading}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${page} has no section ${heading}")
  endif()
  string(SUBSTRING "${source}" ${start} -1 section)
  string(LENGTH "\n.SH ${heading}" skip)  # (keeps the line feed before the first tag)
  string(SUBSTRING "${section}" ${skip} -1 section)
  string(FIND "${section}" "\n.SH " end)
  string(SUBSTRING "${section}" 0 ${end} section)
  string(REGEX MATCHALL "\n\\.TP\n\\.B [0-9]+\n" tags "${section}")
  set(statuses "")
  foreach(tag IN LISTS tags)
    string(REGEX REPLACE "[^0-9]" "" status "${tag}")
    list(APPEND statuses ${status})
  endforeach()
  set(${out_var} "${statuses}" PARENT_SCOPE)
endfunction()

options_of(${ENGLISH} english_options)
options_of(${PAGE} translated_options)
if(NOT english_options)
  message(FATAL_ERROR "found no option in ${ENGLISH}")
endif()
foreach(option IN LISTS english_options)
  list(FIND translated_options "${option}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} does not name ${option}, which ${ENGLISH} names")
  endif()
endforeach()

# The terms a page explains under .TP or .TQ whose names a reader types or
# looks for, written in lower case (options, keys, codes, files, exit
# statuses), as typed, \- and all.
function(terms_of page out_var)
  file(READ ${page} source)
  string(REGEX MATCHALL "\n\\.T[PQ]\n\\.(B|BR|BI|I|IR|IB) +\"?[^\" \n]+" found "${source}")
  set(terms "")
  foreach(match IN LISTS found)
    string(REGEX REPLACE "^.*\n\\.[BIR]+ +\"?" "" term "${match}")
    if(term MATCHES "^[a-z0-9_.:/<>\\-]+$")
      list(APPEND terms "${term}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES terms)
  set(${out_var} "${terms}" PARENT_SCOPE)
endfunction()

terms_of(${ENGLISH} english_terms)
terms_of(${PAGE} translated_terms)
if(NOT english_terms)
  message(FATAL_ERROR "found no term in ${ENGLISH}")
endif()
foreach(term IN LISTS english_terms)
  list(FIND translated_terms "${term}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} explains no ${term}, which ${ENGLISH} explains")
  endif()
endforeach()

# Section by section: as many sections and subsections as the original, and
# as many examples (.EX blocks).
foreach(macro SH SS EX)
  foreach(page ENGLISH PAGE)
    file(STRINGS ${${page}} headings REGEX "^\\.${macro}( |$)")
    list(LENGTH headings ${page}_count)
  endforeach()
  if(NOT ENGLISH_count EQUAL PAGE_count)
    message(FATAL_ERROR "${PAGE} has ${PAGE_count} .${macro} lines, ${ENGLISH} ${ENGLISH_count}")
  endif()
endforeach()

statuses_of(${ENGLISH} "EXIT STATUS" english_statuses)
statuses_of(${PAGE} "EXIT-STATUS" translated_statuses)
if(NOT english_statuses OR NOT english_statuses STREQUAL translated_statuses)
  message(FATAL_ERROR "${PAGE} lists the exit statuses '${translated_statuses}', "
                      "${ENGLISH} '${english_statuses}'")
endif()
