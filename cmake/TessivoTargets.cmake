# Helpers that keep every layer's target declared the same way.

# Warnings for the project's own code; the build stays free of them.
function(tessivo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# tessivo_layer(<name> DEPENDS <targets...>)
# One static library per folder, built from every source in it. A layer
# links only the layers below it, so the link line shows the layering.
function(tessivo_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;SYSTEM" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_SYSTEM})
  tessivo_warnings(${name})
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
