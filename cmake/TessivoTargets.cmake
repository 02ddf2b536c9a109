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
# Each *Test.cpp in the calling folder becomes one GoogleTest program whose
# tests CTest discovers when it runs them.
function(tessivo_tests prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${prefix}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${exe} PRIVATE
      TESSIVO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/fixtures")
    tessivo_warnings(${exe})
    gtest_discover_tests(${exe} DISCOVERY_MODE POST_BUILD
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
