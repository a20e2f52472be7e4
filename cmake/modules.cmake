# One static library per source folder, picked up by glob so a new file needs
# no edit here. Each library names the libraries it uses; together they form
# a graph without cycles:
#   platform <- services <- {updater, masterdata, notes, entry, queries, admin, vip} <- shell <- app
# with the side edges between subsystems that src/CMakeLists.txt states: entry
# uses masterdata and notes, queries uses masterdata, admin uses updater.
function(orl_module name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/src/${name}/*.h
       ${CMAKE_SOURCE_DIR}/src/${name}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/main_[^/]*\\.cpp$")
  add_library(orl_${name} STATIC ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(orl_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(orl_${name} PUBLIC ${ARGN})
endfunction()

# Test executables: every tests/<area>/tst_*.cpp is one executable and one
# CTest test, linked against the library of its area and the test support.
function(orl_tests_in dir)
  file(GLOB tsts CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  get_filename_component(area ${dir} NAME)
  foreach(t ${tsts})
    get_filename_component(base ${t} NAME_WE)
    set(target ${area}_${base})
    add_executable(${target} ${t})
    target_link_libraries(${target} PRIVATE orl_testsupport orl_${area} Qt6::Test)
    if(ORL_TEST_PCH)
      target_precompile_headers(${target} REUSE_FROM orl_pch_test)
      # A test includes its own moc output, which leaves the generated
      # mocs_compilation.cpp empty: loading the precompiled header for it
      # would cost seconds for nothing.
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${target} COMMAND ${target})
    # The time limits only catch a test that hangs; a slow, busy or
    # two-core machine must not fail one. QtTest's own watchdog would end a
    # test function after 300 s (the sanitized import of a 450 MB sheet
    # takes 93 s on a quiet core), so it gets the same limit as the test.
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=1800000"
      TIMEOUT 1800)
  endforeach()
endfunction()
