# Read by CTest before it runs (a test include file): lists the GoogleTest
# cases of one test program and adds one CTest entry per suite, which runs that
# suite's cases in one process ("--gtest_filter=Suite.*"). The list is made
# again whenever the program (or this file) is newer than it.
#   HM_SUITE_EXE    the test program
#   HM_SUITE_LIST   the file that holds the generated entries
#   HM_SUITE_LABEL  the CTest label of every entry
#   HM_SUITE_PER_CASE  when true, one entry per case instead (for programs
#                   whose cases each take long, such as whole-program runs)
if(NOT EXISTS "${HM_SUITE_EXE}")
  add_test("${HM_SUITE_LABEL}_NOT_BUILT" "${HM_SUITE_EXE}")
  return()
endif()
if(NOT EXISTS "${HM_SUITE_LIST}" OR "${HM_SUITE_EXE}" IS_NEWER_THAN "${HM_SUITE_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${HM_SUITE_LIST}")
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
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE " *#.*$" "" _line "${_line}")
    if(_line STREQUAL "")
      continue()
    endif()
    if(_line MATCHES "^([^ ].*)\\.$")
      set(_suite "${CMAKE_MATCH_1}")
      if(NOT HM_SUITE_PER_CASE)
        set(_name "${HM_SUITE_LABEL}:${_suite}")
        string(APPEND _text "add_test([==[${_name}]==] \"${HM_SUITE_EXE}\" [==[--gtest_filter=${_suite}.*]==])\n")
        string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES LABELS ${HM_SUITE_LABEL} TIMEOUT 900)\n")
      endif()
    elseif(_line MATCHES "^  (.+)$")
      math(EXPR _cases "${_cases} + 1")
      if(HM_SUITE_PER_CASE)
        set(_name "${_suite}.${CMAKE_MATCH_1}")
        string(APPEND _text "add_test([==[${_name}]==] \"${HM_SUITE_EXE}\" [==[--gtest_filter=${_name}]==])\n")
        # Whole-program runs are the longest entries: on a first run, with
        # no timings kept yet, CTest starts them before the short ones, so
        # that they do not make the run's tail.
        string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES LABELS ${HM_SUITE_LABEL} TIMEOUT 1800 COST 100)\n")
      endif()
    endif()
  endforeach()
  file(WRITE "${HM_SUITE_LIST}" "# ${_cases} cases\n${_text}")
endif()
include("${HM_SUITE_LIST}")
