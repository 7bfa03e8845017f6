# pw_library(NAME DEPS deps... [SOURCES files...]): a static library of the
# listed sources (relative to the calling folder). With no sources it is an
# interface library, so the link order stays the same as the tree grows.
function(pw_library name)
  cmake_parse_arguments(PW "" "" "DEPS;SOURCES" ${ARGN})
  if(PW_SOURCES)
    add_library(${name} STATIC ${PW_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${PW_GEN_DIR})
    target_link_libraries(${name} PUBLIC ${PW_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${PW_GEN_DIR})
    target_link_libraries(${name} INTERFACE ${PW_DEPS})
  endif()
endfunction()

# pw_test_dir(LIB SOURCES files...): one GoogleTest executable of the listed
# test sources of the calling folder under tests/, linked with LIB.
function(pw_test_dir lib)
  cmake_parse_arguments(PW "" "" "SOURCES" ${ARGN})
  file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _name "test_${dir}")
  add_executable(${_name} ${PW_SOURCES})
  # The platform's tests run on gtest's own main; the others on ours, which
  # registers stand-ins for the core's services (tests/support/TestMain.cpp).
  if(lib MATCHES "^pw_platform")
    set(_main GTest::gtest_main)
  else()
    set(_main pw_testmain)
  endif()
  target_link_libraries(${_name} PRIVATE ${lib} pw_testsupport ${_main} GTest::gmock)
  # gtest, gmock and the standard headers every test includes, parsed once
  # per program instead of once per file (clang-tidy reads the same header),
  # and the warning of an assertion in an if without braces
  # (tests/support/UnbracedAssertions.h).
  target_precompile_headers(${_name} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <map> <functional> <cstdint> <cstring>
    ${CMAKE_SOURCE_DIR}/tests/support/UnbracedAssertions.h)
  target_compile_definitions(${_name} PRIVATE
    PW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PW_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PW_SAMPLE_DIR="${CMAKE_BINARY_DIR}/sample")
  # Whole-program and tool tests run on the sample title the build makes.
  if(dir STREQUAL "program" OR dir STREQUAL "tools")
    add_dependencies(${_name} sample_title pw32)
  endif()
  # Temporary files go to a folder of this build tree, so two checkouts
  # testing at once never meet on a fixed name in the shared /tmp; the
  # program's user tables stay in the build tree too.
  set(_tmp ${CMAKE_BINARY_DIR}/test-tmp)
  file(MAKE_DIRECTORY ${_tmp})
  # The tests run through env with these variables (the settings file with
  # its user id counter stays in the build tree too). A list of variables
  # given as the discovered tests' ENVIRONMENT property would reach them cut
  # to its first entry: the discovery's script expands the list once more.
  set_target_properties(${_name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;PW_SOURCE_DIR=${CMAKE_SOURCE_DIR};PW_BINARY_DIR=${CMAKE_BINARY_DIR};TMPDIR=${_tmp};TEST_TMPDIR=${_tmp};PW_DATA_DIR=${CMAKE_BINARY_DIR}/test-userdata;PW_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-config")
  pw_test_shards(${_name})
  pw_test_costs()
endfunction()

# One ctest test per case when ON (ctest -R Suite.Case), at the cost of one
# process per case; by default each program's cases run in a few shards.
option(PW_TEST_PER_CASE "One ctest test per GoogleTest case" OFF)

# pw_test_shards(TARGET [ENV VAR=VALUE...]): the GoogleTest program's cases
# as ctest tests, listed when ctest runs (cmake/PwTestShards.cmake), run in
# the build tree under the target's CROSSCOMPILING_EMULATOR and with ENV.
function(pw_test_shards target)
  cmake_parse_arguments(PW "" "" "ENV" ${ARGN})
  if(PW_TEST_PER_CASE)
    # Listing a sanitized test binary's cases can take long on a busy machine.
    if(PW_ENV)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES ENVIRONMENT "${PW_ENV}")
    else()
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    return()
  endif()
  set(_runner $<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>)
  if(PW_ENV)
    set(_runner env ${PW_ENV} ${_runner})
  endif()
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT
"include([==[${CMAKE_SOURCE_DIR}/cmake/PwTestShards.cmake]==])
pw_add_test_shards([==[${target}]==] [==[$<TARGET_FILE:${target}>]==] [==[${CMAKE_BINARY_DIR}]==]
  [==[${_runner}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# pw_test_costs(): the calling folder's tests get their costs from
# cmake/PwTestCosts.cmake when ctest has listed them, so that a parallel run
# starts the long ones first.
function(pw_test_costs)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_SOURCE_DIR}/cmake/PwTestCosts.cmake)
endfunction()
