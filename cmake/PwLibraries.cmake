# pw_library(NAME DIR DEPS...): a static library of every .cpp directly in DIR.
# A folder with no sources yet becomes an interface library, so the link
# order stays the same as the tree grows.
function(pw_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${PW_GEN_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${PW_GEN_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# pw_test_dir(DIR LIB): one GoogleTest executable of every .cpp in tests/DIR.
function(pw_test_dir dir lib)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  string(REPLACE "/" "_" _name "test_${dir}")
  add_executable(${_name} ${_src})
  target_link_libraries(${_name} PRIVATE ${lib} pw_testsupport GTest::gtest_main GTest::gmock)
  target_compile_definitions(${_name} PRIVATE
    PW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PW_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PW_SAMPLE_DIR="${CMAKE_BINARY_DIR}/sample")
  # Whole-program and tool tests run on the sample title the build makes.
  if(dir STREQUAL "program" OR dir STREQUAL "tools")
    add_dependencies(${_name} sample_title pw32)
  endif()
  gtest_discover_tests(${_name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "PW_SOURCE_DIR=${CMAKE_SOURCE_DIR};PW_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
