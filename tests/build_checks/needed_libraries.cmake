cmake_minimum_required(VERSION 3.25)
# Checks what the built program needs at run time, from its own headers: the libraries it names
# and the symbols it carries. It may need the C library and the loader and nothing else; no trace
# of the C++ runtime may be in it. On Linux it may need no C library newer than OLDEST_GLIBC, and
# so no GLIBC_ABI_DT_RELR (packed relative relocations) below glibc 2.36, which brought them. A
# static program (linux-static) may name no library and no loader at all, and may carry no part
# of the C++ runtime among the symbols linked into it.
# Usage: cmake -DOBJDUMP=... -DPROGRAM=...
#              -DPLATFORM=linux|linux-static|windows-msvcrt|windows-ucrt [-DOLDEST_GLIBC=2.34]
#              -P needed_libraries.cmake

# glibc's C library and loaders, and musl's: libc.musl-ARCH.so.1 and ld-musl-ARCH.so.1 as Alpine
# names them, libc.so as Debian's musl does.
set(allowed_linux
    "^(libc\\.so\\.6|ld-linux[-a-z0-9_.]*\\.so\\.[0-9]+|ld64\\.so\\.[12]|libc\\.musl-[a-z0-9_]+\\.so\\.1|ld-musl-[a-z0-9_]+\\.so\\.1|libc\\.so)$")
# Each Windows C runtime: msvcrt.dll, or the Universal C Runtime's api-ms-win-crt-* sets. No C++
# or compiler runtime DLL (libstdc++-6, libgcc_s_*, libwinpthread-1) is allowed with either.
set(allowed_windows-msvcrt "^(KERNEL32\\.dll|msvcrt\\.dll)$")
set(allowed_windows-ucrt "^(KERNEL32\\.dll|api-ms-win-crt-[a-z0-9-]+\\.dll)$")
# Mangled names of the std namespace, operator new and delete, type information and vtables, the
# C++ ABI's helpers and personality, and anything versioned by libstdc++ or libgcc_s. The C
# library's own __cxa_finalize, which every C program has, is left out.
set(runtime_symbol
    "(^|[ \t])(_ZN?K?St|_Zn[wa]|_Zd[la]|_ZT[ISV]|__cxa_|__gxx_personality)|(GLIBCXX|CXXABI|GCC)_[0-9]")
# In a static program every symbol is its own, the standard headers' templates and the C++
# library's check handler among them; what may not be there is what only the runtime defines:
# operator new and delete, type information and vtables, the exception ABI and the unwinder.
set(runtime_part "(^|[ \t])(_Zn[wa]|_Zd[la]|_ZT[ISV]|__cxa_|__gxx_personality|_Unwind_|__dynamic_cast)")

function(run_objdump output)
  execute_process(
    COMMAND ${OBJDUMP} ${ARGN} ${PROGRAM}
    OUTPUT_VARIABLE text
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} ${ARGN} ${PROGRAM} failed")
  endif()
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

run_objdump(headers -p)
set(libraries "")
foreach(line IN LISTS headers)
  # Each match is taken on its own: a second MATCHES in the same condition clears the first's
  # groups.
  if(line MATCHES "^[ \t]*NEEDED[ \t]+([^ \t]+)")
    list(APPEND libraries ${CMAKE_MATCH_1})
  elseif(line MATCHES "DLL Name: ([^ \t]+)")
    list(APPEND libraries ${CMAKE_MATCH_1})
  endif()
endforeach()
if(PLATFORM STREQUAL "linux-static")
  run_objdump(symbols -t)
  set(faults "")
  foreach(line IN LISTS headers)
    if(line MATCHES "^[ \t]*(INTERP|NEEDED)[ \t]")
      string(STRIP "${line}" line)
      list(APPEND faults "is not static: ${line}")
    endif()
  endforeach()
  foreach(line IN LISTS symbols)
    if(line MATCHES "${runtime_part}")
      string(STRIP "${line}" line)
      list(APPEND faults "carries ${line}")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " listed)
    message(FATAL_ERROR "${PROGRAM}:\n  ${listed}")
  endif()
  message(STATUS "${PROGRAM} is static: it needs no library and carries no C++ runtime")
  return()
endif()
if(NOT libraries)
  message(FATAL_ERROR "${PROGRAM} names no library at all: not a program of this platform?")
endif()
set(faults "")
foreach(library IN LISTS libraries)
  if(NOT library MATCHES "${allowed_${PLATFORM}}")
    list(APPEND faults "needs ${library}")
  endif()
endforeach()

# What would come from the runtime is a symbol the program imports: an import or a required
# version in its headers, a dynamic symbol, or a symbol it leaves undefined. Templates of the
# standard headers that an unoptimised build keeps out of line are the program's own code.
set(imports ${headers})
if(PLATFORM STREQUAL "linux")
  run_objdump(dynamic_symbols -T)
  run_objdump(symbols -t)
  list(FILTER symbols INCLUDE REGEX "\\*UND\\*")
  list(APPEND imports ${dynamic_symbols} ${symbols})
endif()
foreach(line IN LISTS imports)
  if(line MATCHES "${runtime_symbol}" AND NOT line MATCHES "__cxa_finalize")
    string(STRIP "${line}" line)
    list(APPEND faults "imports ${line}")
  endif()
endforeach()

set(newest_glibc 0)
if(PLATFORM STREQUAL "linux")
  if(NOT DEFINED OLDEST_GLIBC)
    set(OLDEST_GLIBC 2.34)
  endif()
  foreach(line IN LISTS headers)
    if(line MATCHES "[ \t]GLIBC_([0-9.]+)$")
      if(CMAKE_MATCH_1 VERSION_GREATER newest_glibc)
        set(newest_glibc ${CMAKE_MATCH_1})
      endif()
    elseif(line MATCHES "[ \t](GLIBC_[A-Z_]+)$")
      set(version_tag ${CMAKE_MATCH_1})
      if(NOT (version_tag STREQUAL "GLIBC_ABI_DT_RELR" AND OLDEST_GLIBC VERSION_GREATER_EQUAL 2.36))
        list(APPEND faults "requires ${version_tag}, which glibc ${OLDEST_GLIBC} lacks")
      endif()
    endif()
  endforeach()
  if(newest_glibc VERSION_GREATER OLDEST_GLIBC)
    list(APPEND faults "requires glibc ${newest_glibc}, newer than ${OLDEST_GLIBC}")
  endif()
endif()

list(JOIN libraries ", " named)
if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "${PROGRAM} needs ${named}, and:\n  ${listed}")
endif()
if(PLATFORM STREQUAL "linux")
  set(named "${named} (glibc ${newest_glibc} at the newest)")
endif()
message(STATUS "${PROGRAM} needs ${named} and carries no C++ runtime")
