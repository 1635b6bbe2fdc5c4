# Sanitizer and fuzzing builds. Each uses its own build folder:
#   -DTAVIK_SANITIZE=address,undefined   every target with ASan and UBSan (build-asan,
#                                        run by .ci/run); a UBSan report ends the program
#   -DTAVIK_SANITIZE=thread              every target with TSan, for the threaded tests
#   -DTAVIK_FUZZ=ON                      the fuzz targets as libFuzzer programs (clang;
#                                        `make fuzz` sets this up in build-fuzz)
set(TAVIK_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread (empty: none)")
option(TAVIK_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)

if(TAVIK_SANITIZE)
  if(TAVIK_SANITIZE MATCHES "thread" AND TAVIK_SANITIZE MATCHES "address")
    message(FATAL_ERROR "TAVIK_SANITIZE: thread cannot be combined with address")
  endif()
  add_compile_options(-fsanitize=${TAVIK_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TAVIK_SANITIZE})
  if(NOT TAVIK_FUZZ)
    # Under the fuzzer a report is left recoverable, so that UBSAN_OPTIONS can
    # set aside a fault already known while looking for others.
    add_compile_options(-fno-sanitize-recover=all)
  endif()
  if(TAVIK_SANITIZE MATCHES "thread")
    # Every program: process starts the sanitizer can follow (see the file).
    add_library(tsan_vfork OBJECT ${CMAKE_SOURCE_DIR}/cmake/tsan_vfork.cpp)
    link_libraries(tsan_vfork ${CMAKE_DL_LIBS})
  endif()
endif()

if(TAVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVIK_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
