# Build helpers shared by every folder.

function(tf_set_global_flags)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  if(TFS_WERROR)
    add_compile_options(-Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 warns of overlapping copies in std::string's operator+
    # ("x" + std::to_string(n)) that cannot happen (GCC bug 105329).
    add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  if(TFS_SANITIZE)
    add_compile_options(-fsanitize=${TFS_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    # The engine access layer checks the rules it states (platform/dao/invariants.h).
    add_compile_definitions(TF_CHECK_INVARIANTS=1)
    add_link_options(-fsanitize=${TFS_SANITIZE})
  endif()
  if(TFS_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "TFS_FUZZ needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
endfunction()

# tf_add_test(NAME SOURCES... [LIBS libs...]): one GoogleTest executable run by CTest.
function(tf_add_test name)
  if(TFS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "TFS_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# tf_add_fuzz_target(NAME SOURCES... [LIBS libs...]): a libFuzzer target, built only
# with TFS_FUZZ; binaries land in <build>/fuzz/ where CI finds and runs them.
function(tf_add_fuzz_target name)
  if(NOT TFS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  # CI builds only the fuzz targets (and what they link) in the fuzz build.
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()

# tf_add_platform_part(NAME SOURCES... [DEPENDS libs...]): one folder of the
# platform as an object library, gathered into tfplatform. A unit test of the
# folder links the parts it needs directly (objects do not travel
# transitively: list every part).
macro(tf_add_platform_part name)
  cmake_parse_arguments(PART "" "" "DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${PART_UNPARSED_ARGUMENTS})
  # Every include names its path from the tree's root (or from include/).
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tfplatform_headers ${PART_DEPENDS})
  # Only what the public headers declare leaves libtfplatform.so.
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  target_compile_definitions(${name} PRIVATE TFPLATFORM_BUILDING)
  # Also in this scope, so that a folder may declare more than one part.
  set(TFPLATFORM_PARTS ${TFPLATFORM_PARTS} ${name})
  set(TFPLATFORM_PARTS ${TFPLATFORM_PARTS} PARENT_SCOPE)
endmacro()

# tf_add_module_part(NAME SOURCES... [DEPENDS libs...]): one folder of the
# module (core/, store/, ...) as an object library, gathered into the static
# library tfserver_core that the module and the unit tests link.
macro(tf_add_module_part name)
  cmake_parse_arguments(PART "" "" "DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${PART_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tfplatform ${PART_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY TFSERVER_PARTS ${name})
endmacro()
