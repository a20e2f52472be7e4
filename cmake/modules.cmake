# One static library per source folder. Sources are picked up by glob so a
# new file needs no edit here; the libraries may depend on each other in a
# cycle (the main window opens every subsystem's windows and they all call
# the shell services), which CMake resolves for static libraries.
set(ORL_MODULES platform shell entry notes masterdata queries admin vip updater)

function(orl_module name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/src/${name}/*.h
       ${CMAKE_SOURCE_DIR}/src/${name}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/main_[^/]*\\.cpp$")
  add_library(orl_${name} STATIC ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(orl_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(orl_${name} PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Network)
endfunction()

# Test executables: every tests/<area>/tst_*.cpp is one executable and one
# CTest test, linked against all modules and the test support library.
function(orl_tests_in dir)
  file(GLOB tsts CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  get_filename_component(area ${dir} NAME)
  foreach(t ${tsts})
    get_filename_component(base ${t} NAME_WE)
    set(target ${area}_${base})
    add_executable(${target} ${t})
    target_link_libraries(${target} PRIVATE orl_testsupport orl_all Qt6::Test)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 600)
  endforeach()
endfunction()
