# Packs the files that git tracks, but those that .gitattributes marks export-ignore, as git archive
# leaves them out, into ARCHIVE (a .tar.gz) under one folder PREFIX, byte for byte the same from
# any checkout of the same tree: every entry owned by 0/0, the mode that git records (644, or 755
# for a program), the release's time (or SOURCE_DATE_EPOCH), the entries in byte order of their
# names, and a gzip header with no name and no time. Writes ARCHIVE.sha256 beside it, in the form
# of the packages' checksum files.
# Usage: cmake -DSOURCE_DIR=... -DARCHIVE=... -DPREFIX=... -DRELEASE_EPOCH=... -DGIT=... -DTAR=...
#              -DGZIP=... -P SourceArchive.cmake
cmake_minimum_required(VERSION 3.25)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch ${RELEASE_EPOCH})
endif()

execute_process(
  COMMAND ${GIT} -C ${SOURCE_DIR} ls-files --cached -- ":(exclude,attr:export-ignore)"
  OUTPUT_VARIABLE tracked
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git could not list the tracked files of ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")
list(FILTER tracked EXCLUDE REGEX "^$")
list(SORT tracked COMPARE STRING)
list(JOIN tracked "\n" listing)
set(file_list ${ARCHIVE}.files)
file(WRITE ${file_list} "${listing}\n")

# The modes come from the checkout, where the builder's umask may have taken bits away or left
# group write on; u=rwX,go=rX gives back exactly git's 644 and 755.
execute_process(
  COMMAND
    env LC_ALL=C ${TAR} --create --format=gnu --file=- --directory=${SOURCE_DIR}
    --no-recursion --verbatim-files-from --files-from=${file_list} --owner=0 --group=0
    --numeric-owner --mode=u=rwX,go=rX --mtime=@${epoch} --transform=s,^,${PREFIX}/,
  COMMAND ${GZIP} -9n
  OUTPUT_FILE ${ARCHIVE}
  RESULTS_VARIABLE results)
file(REMOVE ${file_list})
if(NOT results STREQUAL "0;0")
  file(REMOVE ${ARCHIVE})
  message(FATAL_ERROR "packing ${ARCHIVE} failed: ${results}")
endif()

file(SHA256 ${ARCHIVE} checksum)
get_filename_component(name ${ARCHIVE} NAME)
file(WRITE ${ARCHIVE}.sha256 "${checksum}  ${name}\n")
