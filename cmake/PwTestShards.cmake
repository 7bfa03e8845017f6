# Read by ctest in each test folder (pw_test_shards in PwLibraries.cmake): a
# GoogleTest program's cases run as a few ctest tests, each one process over
# its share of the cases, rather than one process per case; starting a
# sanitized program costs more than most cases take. The cases with a cost
# in PwTestCosts.cmake run alone, under their own names, so that a parallel
# run starts them first. The others run in one test named as the program,
# or, when the program's own cost there is more than PW_SHARD_SECONDS,
# dealt round-robin into shards (GoogleTest's own sharding) named
# PROGRAM:I/N. A failed test's output names its failed cases
# ("[  FAILED  ] Suite.Case"); test.sh lists them again at the end. To run
# one case: the program with --gtest_filter=Suite.Case.
#
# The case list is read from the program (--gtest_list_tests) once per build
# of it and kept beside it.

include("${CMAKE_CURRENT_LIST_DIR}/PwTestCosts.cmake")

set(PW_SHARD_SECONDS 30)

# pw_add_test_shards(NAME EXE WORKDIR RUNNER): RUNNER is the command the
# program runs under (env with the test variables), as a list.
function(pw_add_test_shards name exe workdir runner)
  if(NOT EXISTS "${exe}")
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  set(_list "${exe}.cases")
  if(NOT EXISTS "${_list}" OR "${exe}" IS_NEWER_THAN "${_list}")
    execute_process(COMMAND ${runner} "${exe}" --gtest_list_tests
                    WORKING_DIRECTORY "${workdir}" TIMEOUT 120
                    OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "${exe} --gtest_list_tests failed (${_rc}):\n${_out}")
    endif()
    # "Suite." lines, then "  Case" lines; a typed or parameterised one is
    # followed by "  # ..." after its name.
    set(_cases "")
    string(REPLACE "\n" ";" _lines "${_out}")
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "^([^ #][^ ]*)")
        set(_suite "${CMAKE_MATCH_1}")
      elseif(_line MATCHES "^  ([^ #][^ ]*)")
        list(APPEND _cases "${_suite}${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(JOIN _cases "\n" _text)
    file(WRITE "${_list}" "${_text}\n")
  else()
    file(STRINGS "${_list}" _cases)
  endif()

  set(_alone "")
  set(_rest "")
  foreach(_case IN LISTS _cases)
    if(_case MATCHES "(^|\\.)DISABLED_")
      continue()
    endif()
    list(FIND PW_TEST_COST_NAMES "${_case}" _at)
    if(_at GREATER -1)
      list(APPEND _alone "${_case}")
      add_test("${_case}" ${runner} "${exe}" "--gtest_filter=${_case}")
      set_tests_properties("${_case}" PROPERTIES WORKING_DIRECTORY "${workdir}"
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    else()
      list(APPEND _rest "${_case}")
    endif()
  endforeach()

  list(LENGTH _rest _count)
  if(_count EQUAL 0)
    return()
  endif()
  set(_filter "")
  if(_alone)
    list(JOIN _alone ":" _filter)
    set(_filter "--gtest_filter=-${_filter}")
  endif()
  set(_shards 1)
  set(_cost 0)
  list(FIND PW_TEST_COST_NAMES "${name}" _at)
  if(_at GREATER -1)
    list(GET PW_TEST_COST_SECONDS ${_at} _seconds)
    math(EXPR _shards "(${_seconds} + ${PW_SHARD_SECONDS} - 1) / ${PW_SHARD_SECONDS}")
    if(_shards GREATER _count)
      set(_shards ${_count})
    endif()
    math(EXPR _cost "${_seconds} / ${_shards}")
  endif()
  if(_shards EQUAL 1)
    add_test("${name}" ${runner} "${exe}" ${_filter})
    set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${workdir}" COST ${_cost})
    return()
  endif()
  math(EXPR _last "${_shards} - 1")
  foreach(_i RANGE ${_last})
    math(EXPR _n "${_i} + 1")
    set(_test "${name}:${_n}/${_shards}")
    add_test("${_test}" env GTEST_TOTAL_SHARDS=${_shards} GTEST_SHARD_INDEX=${_i}
             ${runner} "${exe}" ${_filter})
    set_tests_properties("${_test}" PROPERTIES WORKING_DIRECTORY "${workdir}" COST ${_cost})
  endforeach()
endfunction()
