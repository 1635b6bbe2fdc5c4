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

# Adds sources of a system folder to the one system library.
function(tavik_system_sources)
  target_sources(tavik_system PRIVATE ${ARGN})
endfunction()

# Links the system library against what its folders asked for.
function(tavik_finish_system)
  get_target_property(srcs tavik_system SOURCES)
  if(NOT srcs)
    target_sources(tavik_system PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(tavik_system PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(tavik_system PROPERTIES AUTOMOC ON)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Qml)
  target_link_libraries(tavik_system PUBLIC Qt6::Widgets Qt6::Qml Threads::Threads)
  # The layers and libraries below the system, those that this build has.
  foreach(lib vcl vcl_core pdflib ado libxl indy win symbols barcodes layout_core)
    if(TARGET ${lib})
      target_link_libraries(tavik_system PUBLIC ${lib})
    endif()
  endforeach()
endfunction()

# tavik_system_folder(<label> [GUI]): a folder of the system library. Its *.cpp
# files (main.cpp and tests/ excepted) join tavik_system; tests/*_test.cpp form
# one test executable <label>_tests.
function(tavik_system_folder label)
  cmake_parse_arguments(F "GUI" "" "" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    target_sources(tavik_system PRIVATE ${srcs})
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
