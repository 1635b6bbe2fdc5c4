# Puts the shipped resources beside the program without losing a user's
# changes: cmake -DSOURCE=<resources> -DTARGET=<program folder> -P install_resources.cmake
#
# A file is copied where the program folder lacks it, or where the shipped file
# changed since the last copy and the user's copy is still the one shipped then.
# A file the user changed stays as it is. What was shipped is recorded as one
# SHA-256 per file in <program folder>/.shipped-resources, so that the next
# build can tell a user's change from an old shipped copy. Deleting a file from
# the program folder brings the shipped one back at the next build.
if(NOT SOURCE OR NOT TARGET)
  message(FATAL_ERROR "install_resources.cmake needs -DSOURCE=... and -DTARGET=...")
endif()

set(record "${TARGET}/.shipped-resources")
set(shipped_before "")
if(EXISTS "${record}")
  file(STRINGS "${record}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9a-f]+)  (.+)$")
      set("before_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT files)
set(out "")
foreach(rel IN LISTS files)
  file(SHA256 "${SOURCE}/${rel}" new_hash)
  set(dst "${TARGET}/${rel}")
  set(recorded "${new_hash}")
  if(NOT EXISTS "${dst}")
    set(copy TRUE)
  else()
    file(SHA256 "${dst}" have_hash)
    if(have_hash STREQUAL new_hash)
      set(copy FALSE)
    elseif(DEFINED "before_${rel}" AND have_hash STREQUAL "${before_${rel}}")
      # Untouched since the last copy: the shipped file moved on.
      set(copy TRUE)
    else()
      # The user's own version (or one from before the record was kept).
      set(copy FALSE)
      message(STATUS "Keeping the changed ${rel} in ${TARGET}")
    endif()
  endif()
  if(copy)
    get_filename_component(dir "${dst}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${SOURCE}/${rel}" "${dst}")
  endif()
  string(APPEND out "${recorded}  ${rel}\n")
endforeach()
file(WRITE "${record}.tmp" "${out}")
file(RENAME "${record}.tmp" "${record}")
