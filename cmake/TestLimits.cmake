# The time limit of every ctest entry, so that a test that hangs costs
# minutes, not the ten a default limit would.
#
# Each limit is about four times the entry's normal time in a full parallel
# run (`ctest -j8` of a RelWithDebInfo build on a busy shared machine; the
# figure in the comment, in seconds), and never below 20 s, so that a loaded machine does not fail a
# test that merely starts slowly. An entry not listed gets 120 s. Sanitized
# builds run every test several times slower: their limits are multiplied by
# TAVIK_TIMEOUT_SCALE.
if(TAVIK_SANITIZE MATCHES "thread")
  set(_tavik_scale 10)
elseif(TAVIK_SANITIZE)
  set(_tavik_scale 4)
else()
  set(_tavik_scale 1)
endif()
set(TAVIK_TIMEOUT_SCALE ${_tavik_scale} CACHE STRING "Factor on every test's time limit (sanitized builds run slower)")

set(TAVIK_TEST_LIMITS
  # entry=limit                 normal time
  designer_tests=490              # 120.04
  output_tests=250                # 61.41
  dialogs_tests=230               # 56.86
  pdf_tests=200                   # 48.07
  data_tests=160                  # 38.19
  app_tests=120                   # 28.43
  indy_tests=110                  # 25.9
  web_tests=100                   # 24.44
  ado_tests=80                    # 18.31
  datatools_tests=80              # 18.11
  model_tests=70                  # 17.04
  template_tests=70               # 15.77
  pdflib_tests=60                 # 14.65
  symbols_tests=40                # 9.74
  layout_tests=40                 # 9.33
  canvas_tests=40                 # 9.11
  designer_screen=30              # 5.93
  libxl_tests=20                  # 4.88
  template_roundtrip_tests=20     # 4.49
  win_tests=20                    # 3.53
  vcl_gui_tests=20                # 3.22
  vcl_core_tests=20               # 3.06
  barcodes_pdf_tests=20           # 3.02
  app_screen=20                   # 2.57
  fuzz_template_load=20           # 1.9
  layout_pdf_tests=20             # 1.29
  vcl_gui_screen=20               # 0.87
  barcodes_twin_tests=20          # 0.73
  install_resources=20            # 0.72
  layers=20                       # 1.5
  modal_guard_tests=20            # 0.37
  barcodes_tests=20               # 0.32
  element_page_tests=20           # 0.28
  fuzz_pdi=20                     # 0.26
  fuzz_inifile=20                 # 0.25
  layout_core_tests=20            # 0.16
  fuzz_image=20                   # 0.15
  fuzz_rtf_richedit=20            # 0.14
  testsupport_tests=20            # 0.1
  fuzz_urldecode=20               # 0.08
  fuzz_csv=20                     # 0.07
  fuzz_optlist=20                 # 0.06
  fuzz_barcodes=20                # 0.05
  fuzz_symbols=20                 # 0.04
  fuzz_rtf_parser=20              # 0.03
  fuzz_delimited_text=20          # 0.02
)

# tavik_test_limit(<entry> <out-var>): the entry's limit in seconds, scaled.
function(tavik_test_limit entry outvar)
  set(limit 120)
  foreach(item IN LISTS TAVIK_TEST_LIMITS)
    if(item MATCHES "^${entry}=([0-9]+)$")
      set(limit ${CMAKE_MATCH_1})
    endif()
  endforeach()
  math(EXPR limit "${limit} * ${TAVIK_TIMEOUT_SCALE}")
  set(${outvar} ${limit} PARENT_SCOPE)
endfunction()
