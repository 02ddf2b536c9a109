# Helpers that keep every layer's target declared the same way.

# Warnings for the project's own code; the build stays free of them.
function(tessivo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # The window classes' Create overloads hide CWnd's on purpose, as the
  # framework they mirror does; clang would flag every control.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-overloaded-virtual)
  endif()
endfunction()

# tessivo_layer(<name> [DIRS <folders...>] DEPENDS <targets...> [SYSTEM <libs...>])
# One static library per layer, built from every source below its folders
# (the calling folder when DIRS is not given). A layer links only the layers
# below it, so the link line shows the layering. SYSTEM libraries stay
# private: no layer above sees their headers.
function(tessivo_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPENDS;SYSTEM" ${ARGN})
  if(NOT L_DIRS)
    set(L_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_SYSTEM})
    tessivo_warnings(${name})
  else()
    # A layer whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPENDS})
  endif()
endfunction()

# tessivo_tests(<prefix> LIBS <targets...>)
# Every *Test.cpp in the calling folder, with the fixtures' sources beside
# them, goes into one GoogleTest program, <prefix>_tests: one link per folder
# rather than per file keeps the build quick. CTest runs the program in
# shards (GoogleTest's own sharding), each shard one process running its
# share of the tests one after another: a sanitized process costs a good part
# of a second to start, which per test would outweigh the tests themselves,
# and tests that share a process also show any state one leaves behind for
# the next. GTEST_FILTER in the environment picks tests inside the programs.
set(TESSIVO_TEST_SHARDS 4 CACHE STRING "Processes each test program is split into")
function(tessivo_tests prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(exe ${prefix}_tests)
  add_executable(${exe} ${tests})
  target_link_libraries(${exe} PRIVATE ${T_LIBS} tessivo_tree_paths GTest::gtest GTest::gtest_main GTest::gmock)
  tessivo_warnings(${exe})
  # Every test file parses GoogleTest first; parsing it once per program
  # instead of once per file is a good part of the tests' build.
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${exe} PRIVATE -Xclang -fno-pch-timestamp)
    if(CMAKE_GENERATOR MATCHES "Ninja")
      # The compiler cache serves the precompiled header and every file that
      # uses it to any clone of the tree (see the launcher in the top
      # CMakeLists.txt), which takes two changes to CMake's way for clang:
      # - CMake passes the generated header behind -Xclang by its absolute
      #   path, which the cache can neither see through nor rewrite, so it is
      #   named relative to the top of the build tree, where Ninja runs every
      #   compile;
      # - a precompiled header names the files it was made from by absolute
      #   path and needs them when it is used, so a header made in another
      #   clone, since removed, would fail every file compiled against it:
      #   it carries their text instead.
      # The templates are read per folder, and each test folder has one
      # program.
      file(RELATIVE_PATH header ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${exe}.dir/cmake_pch.hxx)
      set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH
          -Xclang -include-pch -Xclang <PCH_FILE> -Xclang -include -Xclang ${header} PARENT_SCOPE)
      set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH
          -Xclang -emit-pch -Xclang -fmodules-embed-all-files -Xclang -include -Xclang ${header} -x c++-header
          PARENT_SCOPE)
    endif()
  endif()
  math(EXPR last "${TESSIVO_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${exe}.${shard} COMMAND ${exe} --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${exe}.${shard} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${TESSIVO_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()
