# The folders' layering: a folder's sources include only headers of its own
# folder or of the folders before it in the dependency order (TAVIK_ALL_DIRS
# in CMakeLists.txt), except the upward includes cmake/upward-includes.txt
# allows.
#
# Included from CMakeLists.txt, it gives tavik_layer_sources() and
# tavik_check_layers_target(). Run as a script it is the check itself:
#   cmake -DROOT=<source tree> -DORDER=<folder,folder,...> -DALLOWED=<file>
#         [-DSTAMP=<file written when the check passes>] -P Layers.cmake
# and fails naming each include that goes up without being allowed.

# The product sources of the folders in `order` under `root`: their .h and
# .cpp files outside tests/ (tests are no layer; they link what they use) and
# outside the fuzz targets' inputs. Paths relative to `root`.
function(tavik_layer_sources out root)
  set(found "")
  foreach(d IN LISTS ARGN)
    if(IS_DIRECTORY ${root}/${d})
      if(CMAKE_SCRIPT_MODE_FILE)
        file(GLOB_RECURSE files RELATIVE ${root} ${root}/${d}/*.h ${root}/${d}/*.cpp)
      else()
        # A new file makes the build configure again, so the check sees it.
        file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${root} ${root}/${d}/*.h ${root}/${d}/*.cpp)
      endif()
      list(FILTER files EXCLUDE REGEX "(^|/)(tests|corpus|crashes)/")
      list(APPEND found ${files})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The build step that every library of the build depends on: it checks the
# layering again whenever a product source, the order or the allow-list
# changes.
function(tavik_check_layers_target name)
  set(allowed ${CMAKE_SOURCE_DIR}/cmake/upward-includes.txt)
  tavik_layer_sources(srcs ${CMAKE_SOURCE_DIR} ${TAVIK_ALL_DIRS})
  list(TRANSFORM srcs PREPEND ${CMAKE_SOURCE_DIR}/)
  string(REPLACE ";" "," order "${TAVIK_ALL_DIRS}")
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DORDER=${order} -DALLOWED=${allowed}
            -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/Layers.cmake
    DEPENDS ${srcs} ${allowed} ${CMAKE_SOURCE_DIR}/cmake/Layers.cmake ${CMAKE_SOURCE_DIR}/CMakeLists.txt
    COMMENT "Checking the folders' layering (cmake/upward-includes.txt)"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${stamp})
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()

# ---- the check ----
cmake_minimum_required(VERSION 3.25)
foreach(v ROOT ORDER ALLOWED)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "Layers.cmake: -D${v}=... is missing")
  endif()
endforeach()
string(REPLACE "," ";" order "${ORDER}")

# The folders' places in the order; the platform layers' include folders,
# where their headers are found as <vcl/...>, "pdflib.h".
set(rank 0)
set(incdirs "")
foreach(d IN LISTS order)
  set(rank_${d} ${rank})
  math(EXPR rank "${rank} + 1")
  if(IS_DIRECTORY ${ROOT}/${d}/include)
    list(APPEND incdirs ${d}/include)
  endif()
endforeach()

# The folder of a path: the longest folder of the order that holds it.
function(folder_of out path)
  set(best "")
  foreach(d IN LISTS order)
    string(LENGTH "${d}" len)
    string(LENGTH "${best}" blen)
    if(path MATCHES "^${d}/" AND len GREATER blen)
      set(best ${d})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The allow-list: "<source> -> <included header>" a line, "#" comments.
set(allowed "")
if(EXISTS ${ALLOWED})
  file(STRINGS ${ALLOWED} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([^ \t]+)[ \t]*->[ \t]*([^ \t]+)$")
      message(FATAL_ERROR "${ALLOWED}: a line is \"<source> -> <included header>\", not \"${line}\"")
    endif()
    list(APPEND allowed "${CMAKE_MATCH_1}>${CMAKE_MATCH_2}")
  endforeach()
endif()

file(REAL_PATH ${ROOT} top)
tavik_layer_sources(sources ${ROOT} ${order})
set(refused "")
set(used "")
foreach(src IN LISTS sources)
  folder_of(from ${src})
  get_filename_component(dir ${src} DIRECTORY)
  file(STRINGS ${ROOT}/${src} incs REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(inc IN LISTS incs)
    if(NOT inc MATCHES "include[ \t]*[<\"]([^\">]+)[\">]")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    # Found as the compiler finds it: beside the source, then from the
    # tree's top, then in the platform layers' include folders.
    set(cands ${dir}/${name} ${name})
    foreach(i IN LISTS incdirs)
      list(APPEND cands ${i}/${name})
    endforeach()
    set(target "")
    foreach(cand IN LISTS cands)
      if(EXISTS ${ROOT}/${cand} AND NOT IS_DIRECTORY ${ROOT}/${cand})
        file(REAL_PATH ${ROOT}/${cand} abs)
        file(RELATIVE_PATH target ${top} ${abs})
        break()
      endif()
    endforeach()
    if(target STREQUAL "")
      continue()   # a system or library header
    endif()
    folder_of(to ${target})
    if(to STREQUAL "" OR from STREQUAL to OR NOT rank_${to} GREATER rank_${from})
      continue()
    endif()
    if("${src}>${target}" IN_LIST allowed)
      list(APPEND used "${src}>${target}")
      continue()
    endif()
    list(APPEND refused "  ${src} includes ${target}: ${from} comes before ${to}")
  endforeach()
endforeach()

foreach(a IN LISTS allowed)
  if(NOT a IN_LIST used)
    string(REPLACE ">" " -> " a "${a}")
    message(WARNING "Layering: ${ALLOWED} allows \"${a}\", which no longer goes up; remove the line.")
  endif()
endforeach()

if(refused)
  list(LENGTH refused n)
  string(REPLACE ";" "\n" refused "${refused}")
  message(FATAL_ERROR
    "Layering: ${n} include(s) go up the folders' dependency order (\"Folders in dependency order\","
    " TAVIK_ALL_DIRS in CMakeLists.txt: a folder uses only the folders before it):\n${refused}\n"
    "Move what is needed down to the including folder or below; where the windows' design calls for"
    " the upward include, list it in ${ALLOWED} as \"<source> -> <header>\".")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
