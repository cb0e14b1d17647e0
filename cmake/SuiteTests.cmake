# Read by CTest before it runs (a test include file): lists the GoogleTest
# cases of one test program and adds one CTest entry per suite, which runs that
# suite's cases in one process ("--gtest_filter=Suite.*"). The list is made
# again whenever the program (or this file) is newer than it.
#   HM_SUITE_EXE    the test program
#   HM_SUITE_LIST   the file that holds the generated entries
#   HM_SUITE_LABEL  the CTest label of every entry
#   HM_SUITE_PER_CASE  when true, one entry per case instead (for programs
#                   whose cases each take long, such as whole-program runs)
#   HM_SUITES_PER_ENTRY  suites that share one entry and process, in their
#                   order in the program (default 1; each entry is then
#                   named after its first suite, "+" and the number of the
#                   others): fewer program starts where starting is slow
# The entry of the suites gathered so far (_group, _groupFirst,
# _groupCount), appended to _text; the gathering starts again.
macro(hm_add_suite_group)
  set(_name "${HM_SUITE_LABEL}:${_groupFirst}")
  if(_per GREATER 1)
    math(EXPR _others "${_groupCount} - 1")
    set(_name "${_name}+${_others}")
  endif()
  string(APPEND _text "add_test([==[${_name}]==] \"${HM_SUITE_EXE}\" [==[--gtest_filter=${_group}]==])\n")
  string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES LABELS ${HM_SUITE_LABEL} TIMEOUT 900)\n")
  set(_groupCount 0)
endmacro()

if(NOT EXISTS "${HM_SUITE_EXE}")
  add_test("${HM_SUITE_LABEL}_NOT_BUILT" "${HM_SUITE_EXE}")
  return()
endif()
set(_per 1)
if(HM_SUITES_PER_ENTRY GREATER 1)
  set(_per ${HM_SUITES_PER_ENTRY})
endif()
set(_listedPer "")
if(EXISTS "${HM_SUITE_LIST}")
  file(STRINGS "${HM_SUITE_LIST}" _head LIMIT_COUNT 1)
  string(REGEX REPLACE "^# [0-9]+ cases, ([0-9]+) suites an entry$" "\\1" _listedPer "${_head}")
endif()
if(NOT EXISTS "${HM_SUITE_LIST}" OR "${HM_SUITE_EXE}" IS_NEWER_THAN "${HM_SUITE_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${HM_SUITE_LIST}" OR NOT _listedPer STREQUAL _per)
  execute_process(COMMAND "${HM_SUITE_EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${HM_SUITE_EXE} --gtest_list_tests failed (${_rc}):\n${_out}")
  endif()
  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_text "")
  set(_suite "")
  set(_cases 0)
  set(_group "")
  set(_groupFirst "")
  set(_groupCount 0)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE " *#.*$" "" _line "${_line}")
    if(_line STREQUAL "")
      continue()
    endif()
    if(_line MATCHES "^([^ ].*)\\.$")
      set(_suite "${CMAKE_MATCH_1}")
      if(NOT HM_SUITE_PER_CASE)
        if(_groupCount EQUAL 0)
          set(_groupFirst "${_suite}")
          set(_group "${_suite}.*")
        else()
          string(APPEND _group ":${_suite}.*")
        endif()
        math(EXPR _groupCount "${_groupCount} + 1")
        if(_groupCount EQUAL _per)
          hm_add_suite_group()
        endif()
      endif()
    elseif(_line MATCHES "^  DISABLED_")
      # A case run only by hand (--gtest_also_run_disabled_tests) has no entry.
    elseif(_line MATCHES "^  (.+)$")
      math(EXPR _cases "${_cases} + 1")
      if(HM_SUITE_PER_CASE)
        set(_name "${_suite}.${CMAKE_MATCH_1}")
        string(APPEND _text "add_test([==[${_name}]==] \"${HM_SUITE_EXE}\" [==[--gtest_filter=${_name}]==])\n")
        # Whole-program runs are the longest entries. CTest starts the
        # longest first by the timings of earlier runs; a fresh build has
        # those of tests/ctest_costs.txt (tools/test.sh), since a cost set
        # here would override them.
        string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES LABELS ${HM_SUITE_LABEL} TIMEOUT 2700)\n")
        # The steps of one suite ("Suite.Step2_...") are one run in several
        # entries: each needs the one before it (it starts from what that
        # one left) and runs after it.
        if(CMAKE_MATCH_1 MATCHES "^Step([0-9]+)_")
          set(_step "${CMAKE_MATCH_1}")
          string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES FIXTURES_SETUP ${_suite}_Step${_step})\n")
          if(_step GREATER 1)
            math(EXPR _before "${_step} - 1")
            string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES FIXTURES_REQUIRED ${_suite}_Step${_before})\n")
          endif()
        endif()
      endif()
    endif()
  endforeach()
  if(_groupCount GREATER 0)
    hm_add_suite_group()
  endif()
  file(WRITE "${HM_SUITE_LIST}" "# ${_cases} cases, ${_per} suites an entry\n${_text}")
endif()
include("${HM_SUITE_LIST}")
