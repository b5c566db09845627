# Runs inside cpack once the install rules have filled the staging tree and
# before the .deb is made. Adds the files Debian asks of every package and
# compresses every manual page that any install rule put there.

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})

# gzip -n leaves the name and time out of the header, so the same page gives
# the same bytes in every build.
function(gzip_into source target)
  execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed: ${status}")
  endif()
  file(CHMOD ${target} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_CAPACITY_PACKAGING_DIR}/copyright ${doc}/copyright)
file(CHMOD ${doc}/copyright PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
gzip_into(${CPACK_CAPACITY_PACKAGING_DIR}/changelog ${doc}/changelog.Debian.gz)

file(GLOB_RECURSE pages ${root}/share/man/*)
foreach(page IN LISTS pages)
  if(NOT page MATCHES "\\.gz$")
    gzip_into(${page} ${page}.gz)
    file(REMOVE ${page})
  endif()
endforeach()

if(CPACK_CAPACITY_LINTIAN_OVERRIDES)
  set(overrides ${root}/share/lintian/overrides)
  file(MAKE_DIRECTORY ${overrides})
  file(COPY_FILE ${CPACK_CAPACITY_LINTIAN_OVERRIDES} ${overrides}/${CPACK_PACKAGE_NAME})
  file(CHMOD ${overrides}/${CPACK_PACKAGE_NAME} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
