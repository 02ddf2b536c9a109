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

# Each layer compiles its sources a few at a time in one compiler run: the
# headers the files of a folder share are then parsed once per batch rather
# than once per file, which is most of a cold build's time. The batches are
# generated sources that name their files relative to the source tree, so the
# compiler cache serves them to any clone of the tree; they are small, so one
# changed file rebuilds only its few batch mates. TESSIVO_UNITY=OFF compiles
# every file alone, which shows a file that leans on what a batch mate
# included.
option(TESSIVO_UNITY "Compile each layer's sources in small batches" ON)
set(TESSIVO_UNITY_BATCH 8 CACHE STRING "Sources of one folder compiled together")

# The names a source declares at the top of its file, in its own unnamed
# namespace or as static: two files that both have a helper of one name
# cannot share a batch. Read from the layout every file here has (top-level
# declarations start in the first column); a name missed shows as a
# redefinition in the batch's compile, a name too many only splits a batch.
# A top-level using-directive is answered in <out>_using: it reaches every
# later file of a batch, so files share a batch only when they have the same
# directives (each of them compiles with that namespace's names already).
function(tessivo_unity_names file out)
  set(type "[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]")
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  file(STRINGS ${file} lines REGEX
       "^(${type}${id} *[(=[;{]|(struct|class|enum|union) |using )")
  set(names)
  set(directives)
  foreach(line IN LISTS lines)
    if(line MATCHES "^using namespace ([A-Za-z0-9_:]*)")
      list(APPEND directives ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using (${id}::)*(${id}) *[;=]")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^(struct|class|enum|union)( class)? +(${id})( final)? *[:{]")
      list(APPEND names ${CMAKE_MATCH_3})
    elseif(line MATCHES "^(namespace|return|typedef|extern|friend|template|case|else|delete|goto) ")
    elseif(line MATCHES "^${type}(${id}) *[(=[;{]")
      if(NOT CMAKE_MATCH_1 STREQUAL "operator")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT directives)
  set(${out} "${names}" PARENT_SCOPE)
  set(${out}_using "${directives}" PARENT_SCOPE)
endfunction()

# tessivo_unity(<target> <sources...>)
# Batches the target's .cpp files folder by folder, in name order, each file
# into the first batch of its folder that has room and none of its names, so
# that a file added to one folder moves no other folder's batches.
function(tessivo_unity target)
  set(files ${ARGN})
  list(FILTER files INCLUDE REGEX "\\.cpp$")
  list(SORT files)
  set(folders)
  foreach(file ${files})
    get_filename_component(folder ${file} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(batches)
  foreach(folder ${folders})
    set(members)
    foreach(file ${files})
      get_filename_component(parent ${file} DIRECTORY)
      if(parent STREQUAL folder)
        list(APPEND members ${file})
      endif()
    endforeach()
    list(LENGTH members count)
    if(count LESS 2)
      continue()
    endif()
    # Batches of even size: 9 files make two batches of 5 and 4, not 8 and 1.
    math(EXPR parts "(${count} + ${TESSIVO_UNITY_BATCH} - 1) / ${TESSIVO_UNITY_BATCH}")
    math(EXPR size "(${count} + ${parts} - 1) / ${parts}")
    set(open 0)
    foreach(file ${members})
      tessivo_unity_names(${file} names)
      set(chosen -1)
      set(index 0)
      while(index LESS open AND chosen EQUAL -1)
        list(LENGTH batch_${index}_files taken)
        set(fits TRUE)
        if(NOT taken LESS size OR NOT "${names_using}" STREQUAL "${batch_${index}_using}")
          set(fits FALSE)
        endif()
        foreach(name IN LISTS names)
          if(fits AND "${name}" IN_LIST batch_${index}_names)
            set(fits FALSE)
          endif()
        endforeach()
        if(fits)
          set(chosen ${index})
        endif()
        math(EXPR index "${index} + 1")
      endwhile()
      if(chosen EQUAL -1)
        set(chosen ${open})
        set(batch_${chosen}_files)
        set(batch_${chosen}_names)
        set(batch_${chosen}_using "${names_using}")
        math(EXPR open "${open} + 1")
      endif()
      list(APPEND batch_${chosen}_files ${file})
      list(APPEND batch_${chosen}_names ${names})
    endforeach()
    file(RELATIVE_PATH tag ${PROJECT_SOURCE_DIR} ${folder})
    string(REPLACE "/" "_" tag "${tag}")
    math(EXPR last "${open} - 1")
    foreach(index RANGE ${last})
      set(content "// Generated by CMake: one batch of ${target}.\n")
      foreach(file IN LISTS batch_${index}_files)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
        string(APPEND content "#include \"${name}\"\n")
      endforeach()
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}/${tag}_${index}.cpp)
      file(GENERATE OUTPUT ${batch} CONTENT "${content}")
      list(APPEND batches ${batch})
    endforeach()
    set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_sources(${target} PRIVATE ${batches})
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
    if(TESSIVO_UNITY)
      tessivo_unity(${name} ${sources})
    endif()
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
