# Run by cpack after it has made the packages and before it copies them out
# (CPACK_POST_BUILD_SCRIPTS), so that the builder's user and umask leave no trace in them.
#
# The DEB generator stores the ar members of a .deb with the modes that the builder's umask gave
# the files it wrote, so that a umask of 002 gives other bytes than 022. Each member's mode field
# is set to 100644, the mode that dpkg-deb itself writes.
set(mode_file ${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode)
file(WRITE ${mode_file} "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} size)
  # An ar archive: the 8-byte magic, then per member a 60-byte header (name 16, date 12, owner 6,
  # group 6, mode 8, size 10, end 2) and the member's bytes, padded to an even length.
  set(header 8)
  while(header LESS size)
    math(EXPR mode_at "${header} + 40")
    math(EXPR size_at "${header} + 48")
    file(READ ${package} member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
    endif()
    execute_process(COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
                    INPUT_FILE ${mode_file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package}: could not set the mode of the member at byte ${header}")
    endif()
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()

# The archive generators record the builder as the owner of every entry, and the umask in the
# mode of the top folder. A .tar.gz is packed again with the same entries owned by root, writable
# by their owner alone, in byte order of their names, at the packages' time.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(unpacked ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CPACK_QUILLMOOR_TAR} --extract --file=${package} --directory=${unpacked}
                  RESULT_VARIABLE failed)
  file(GLOB top RELATIVE ${unpacked} ${unpacked}/*)
  execute_process(
    COMMAND
      env LC_ALL=C ${CPACK_QUILLMOOR_TAR} --create --format=gnu --file=- --directory=${unpacked}
      --sort=name --owner=root:0 --group=root:0 --mode=go-w --mtime=@$ENV{SOURCE_DATE_EPOCH} ${top}
    COMMAND ${CPACK_QUILLMOOR_GZIP} -9n
    OUTPUT_FILE ${package}.repacked
    RESULTS_VARIABLE results)
  if(failed OR NOT results STREQUAL "0;0")
    message(FATAL_ERROR "${package}: packing it again with root as the owner failed")
  endif()
  file(RENAME ${package}.repacked ${package})
  file(REMOVE_RECURSE ${unpacked})
endforeach()
