# Helpers shared by the folders' CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/TestLimits.cmake)

# tavik_add_test(<name> LABEL <label> SOURCES <files...> LIBS <libs...> [GUI] [TIMEOUT <s>])
# One GoogleTest executable, registered with CTest under <label>, limited to
# its time in cmake/TestLimits.cmake unless TIMEOUT says otherwise. GUI tests
# run on Qt's offscreen platform at a fixed 96 dpi, under the modal guard.
function(tavik_add_test name)
  cmake_parse_arguments(T "GUI" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TAVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TAVIK_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
  if(NOT T_TIMEOUT)
    tavik_test_limit(${name} T_TIMEOUT)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set(env "TZ=UTC")
  if(T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen" "QT_FONT_DPI=96" "QT_ENABLE_HIGHDPI_SCALING=0")
    # A modal window that no test answers fails the test instead of hanging it.
    target_link_libraries(${name} PRIVATE modal_guard)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${env}")
endfunction()

# The system folders' libraries. Each folder is the static library
# tavik_<folder>, linking the library of the folder before it in the order
# (so it reaches every lower folder, and none above it). The allowed upward
# includes (cmake/upward-includes.txt) are calls up the order too: the main
# window, the code dialog and the start-up windows are reached from below, so
# the libraries depend on each other in a cycle. The interface target
# tavik_system links them all as one link group (--start-group ...
# --end-group), which resolves the cycle; a program or test that uses the
# system links tavik_system, one that uses only a lower, self-contained
# library links that library.

# tavik_folder_library(<out>): the library of the calling folder, made at the
# first call.
function(tavik_folder_library out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "tavik_${rel}")
  if(NOT TARGET ${name})
    add_library(${name} STATIC)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Qml Threads::Threads)
    add_dependencies(${name} tavik_layers)
    get_property(libs GLOBAL PROPERTY TAVIK_FOLDER_LIBRARIES)
    if(libs)
      list(GET libs -1 below)
      target_link_libraries(${name} PUBLIC ${below})
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVIK_FOLDER_LIBRARIES ${name})
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Adds sources to the calling folder's library.
function(tavik_system_sources)
  tavik_folder_library(lib)
  target_sources(${lib} PRIVATE ${ARGN})
endfunction()

# Links the folders' libraries into tavik_system, the lowest one against the
# layers and libraries below the system (those that this build has).
function(tavik_finish_system)
  get_property(libs GLOBAL PROPERTY TAVIK_FOLDER_LIBRARIES)
  foreach(lib IN LISTS libs)
    get_target_property(srcs ${lib} SOURCES)
    if(NOT srcs)
      target_sources(${lib} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
  endforeach()
  if(NOT libs)
    return()
  endif()
  list(GET libs 0 lowest)
  foreach(lib vcl vcl_core pdflib ado libxl indy win symbols barcodes layout_core)
    if(TARGET ${lib})
      target_link_libraries(${lowest} PUBLIC ${lib})
      add_dependencies(${lib} tavik_layers)
    endif()
  endforeach()
  string(REPLACE ";" "," group "${libs}")
  target_link_libraries(tavik_system INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()

# tavik_system_folder(<label> [GUI]): a system folder. Its *.cpp files
# (main.cpp and tests/ excepted) form its library tavik_<folder>;
# tests/*_test.cpp form one test executable <label>_tests.
function(tavik_system_folder label)
  cmake_parse_arguments(F "GUI" "" "" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  tavik_folder_library(lib)
  if(srcs)
    target_sources(${lib} PRIVATE ${srcs})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(tests)
    set(gui "")
    if(F_GUI)
      set(gui GUI)
    endif()
    tavik_add_test(${label}_tests LABEL ${label} SOURCES ${tests} LIBS tavik_system testsupport element_page ${gui})
  endif()
endfunction()
