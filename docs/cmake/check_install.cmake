# Runs the README's install commands as written, with a HOME of its own, and
# checks what a user gets: the commands of "Into a prefix" install this build
# into $HOME/.local, the files there are those the README lists, the
# programs run, and the commands of "In your own program" build the C
# program tests/engine/assess_stdin.c with pkg-config into one that writes
# the tool's report, also after the installed tree is moved.
# Arguments: BUILD_DIR, WORK_DIR (emptied first), SOURCE_DIR, C_COMPILER,
# C_FLAGS (may be empty), PKG_CONFIG, MAN, WEB_PAGE_INSTALLED (whether this
# build installs capacity.html).

# The text of the first block fenced with ```FENCE (after a blank line)
# under the README's heading, before the next heading.
function(readme_block heading fence out)
  file(READ ${SOURCE_DIR}/README.md readme)
  string(FIND "${readme}" "\n${heading}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the README has no heading ${heading}")
  endif()
  string(LENGTH "\n${heading}\n" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${readme}" ${at} -1 section)
  string(REGEX REPLACE "\n#+ .*" "" section "${section}")
  string(REGEX MATCH "\n\n```${fence}\n([^`]*)```" block "\n${section}")
  if(block STREQUAL "")
    message(FATAL_ERROR "the README's ${heading} has no ```${fence} block")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Runs shell commands as the README gives them, in WORK_DIR with the test's
# HOME and PATH.
function(run_as_written what commands)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${home} PATH=${WORK_DIR}/bin:$ENV{PATH}
            sh -e -c "${commands}"
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${commands}\n${out}${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(home ${WORK_DIR}/home)
set(prefix ${home}/.local)
file(MAKE_DIRECTORY ${home} ${WORK_DIR}/bin)
# "build" in the README's commands is this build tree; "cc" the compiler the
# tree was made with, held to the strict warnings (and to the sanitizers that
# an instrumented libcapacity.a needs), "pkg-config" the one found.
file(CREATE_LINK ${BUILD_DIR} ${WORK_DIR}/build SYMBOLIC)
file(CREATE_LINK ${PKG_CONFIG} ${WORK_DIR}/bin/pkg-config SYMBOLIC)
file(WRITE ${WORK_DIR}/bin/cc
     "#!/bin/sh\nexec ${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${C_FLAGS} \"$@\"\n")
file(CHMOD ${WORK_DIR}/bin/cc PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Into a prefix: the build line builds the default target, the only one that
# holds every target the install rules install (naming some left the
# install to stop at the first one missing); this tree was built that way.
readme_block("### Into a prefix" "sh" commands)
string(REGEX MATCH "^([^\n]*)\n([^\n]*)\n$" ignored "${commands}")
set(build_line "${CMAKE_MATCH_1}")
set(install_line "${CMAKE_MATCH_2}")
if(NOT build_line MATCHES "&& cmake --build build( -j\"\\$\\(nproc\\)\")?$")
  message(FATAL_ERROR "the README's build line must build the default target, "
                      "which holds everything the install installs: ${build_line}")
endif()
if(NOT install_line MATCHES "^cmake --install build ")
  message(FATAL_ERROR "the README's second line is no install into a prefix: ${install_line}")
endif()
run_as_written("the README's install line" "${install_line}")

# The prefix holds exactly the files the README lists.
readme_block("### Into a prefix" "" listing)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listed "${listing}")
# The page is listed too; a tree configured before scripts/build-web made it
# installs none.
if(NOT WEB_PAGE_INSTALLED)
  list(REMOVE_ITEM listed share/capacity/capacity.html)
endif()
list(SORT listed)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
if(NOT listed STREQUAL installed)
  message(FATAL_ERROR "the prefix holds other files than the README lists:\n"
                      "listed:    ${listed}\ninstalled: ${installed}")
endif()
set(PREFIX ${prefix})

# The English pages under man1, the German ones where man(1) looks under a
# German locale.
foreach(page capacity_analysis.1 capacity_view.1 de/capacity_analysis.1 de/capacity_view.1)
  get_filename_component(name ${page} NAME)
  get_filename_component(language ${page} DIRECTORY)
  set(installed_page ${language}/man1/${name})
  string(REGEX REPLACE "^/" "" installed_page "${installed_page}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/docs/${page}
            ${PREFIX}/share/man/${installed_page}
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "the installed manual page share/man/${installed_page} differs from docs/${page}")
  endif()
endforeach()

# man(1) finds each program's page in the reader's language in the prefix
# (as it derives share/man from bin on PATH, given here as MANPATH): German
# with LANGUAGE=de, as a German locale gives where it is generated, English
# under C. And it shows each German page without a warning, at 80 columns.
foreach(program capacity_analysis capacity_view capacity_check capacity_assess_many)
  foreach(language_and_folder "de;de/man1" "C;man1")
    list(GET language_and_folder 0 language)
    list(GET language_and_folder 1 folder)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env MANPATH=${PREFIX}/share/man LANGUAGE=${language}
              LC_ALL=C.UTF-8 ${MAN} -w ${program}
      RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE err
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT found STREQUAL "${PREFIX}/share/man/${folder}/${program}.1")
      message(FATAL_ERROR "man -w ${program} under LANGUAGE=${language} found '${found}' "
                          "(status ${status}: ${err}), not share/man/${folder}/${program}.1")
    endif()
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80
            ${MAN} --warnings -E UTF-8 -l ${PREFIX}/share/man/de/man1/${program}.1
    RESULT_VARIABLE status OUTPUT_VARIABLE shown ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT shown MATCHES "\nBEZEICHNUNG\n")
    message(FATAL_ERROR "man -l share/man/de/man1/${program}.1 (status ${status}):\n${err}")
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
file(WRITE ${WORK_DIR}/installed.report.json "${report}")
execute_process(
  COMMAND ${PREFIX}/bin/capacity_view -text ${WORK_DIR}/installed.report.json
  RESULT_VARIABLE status OUTPUT_VARIABLE summary ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed capacity_view failed (${status}): ${err}")
endif()
if(NOT summary MATCHES "^Required demand is covered in total, but 1 role is short by 20 hours")
  message(FATAL_ERROR "unexpected summary from the installed capacity_view: ${summary}")
endif()

# In your own program: the README's commands build the C program against
# the installed header and library with the flags capacity.pc gives, and
# it writes the tool's report.
readme_block("### In your own program" "sh" commands)
file(COPY_FILE ${SOURCE_DIR}/tests/engine/assess_stdin.c ${WORK_DIR}/my_program.c)
run_as_written("the README's commands for a program of your own" "${commands}")
function(engine_report_is_the_tools what)
  execute_process(
    COMMAND ${WORK_DIR}/my_program installed
    INPUT_FILE ${SOURCE_DIR}/examples/february-2021.json
    RESULT_VARIABLE status OUTPUT_VARIABLE engineReport ERROR_VARIABLE err)
  string(REGEX REPLACE "\"createdAtISO\":\"[^\"]*\"" "" engineReport "${engineReport}")
  string(REGEX REPLACE "\"createdAtISO\":\"[^\"]*\"" "" toolReport "${report}")
  if(NOT status EQUAL 0 OR NOT engineReport STREQUAL toolReport)
    message(FATAL_ERROR "${what}: the engine's report differs from the tool's (${status}): ${err}")
  endif()
endfunction()
engine_report_is_the_tools("built by the README's commands")

# capacity.pc finds its prefix from its own folder: moved elsewhere, the
# tree still gives the flags that build the program.
file(RENAME ${prefix} ${WORK_DIR}/moved)
file(REMOVE ${WORK_DIR}/my_program)
string(REPLACE "$HOME/.local" "${WORK_DIR}/moved" commands "${commands}")
run_as_written("the same commands on the moved prefix" "${commands}")
engine_report_is_the_tools("built on the moved prefix")

file(REMOVE_RECURSE ${WORK_DIR})
