# Adds every sub-folder of the current folder that has a CMakeLists.txt, so a
# new module or test folder needs no edit of its parent.
function(mh_add_present_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Copies a file into the program folder as part of the build.
function(mh_program_file target src)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${MH_PROGRAM_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${MH_PROGRAM_DIR}/${name}
    DEPENDS ${src} VERBATIM)
  target_sources(${target} PRIVATE ${MH_PROGRAM_DIR}/${name})
endfunction()

# A GoogleTest executable run headless by ctest, in shares (GoogleTest's
# sharding): one start of the program runs a share of its cases. Starting a
# program per case cost more than most cases take, many times more under the
# sanitizers. A share holds about a dozen cases, counted from the sources'
# test macros, so the shares still spread over the cores; every case runs in
# exactly one share. SHARES sets the count where a few cases take most of the
# time. A single case is run with --gtest_filter.
set(MH_CASES_PER_SHARE 12)
function(mh_add_test name)
  cmake_parse_arguments(T "" "SHARES" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} mh_testmain GTest::gtest GTest::gmock)
  set(cases 0)
  foreach(src IN LISTS T_SOURCES)
    get_filename_component(path ${src} ABSOLUTE)
    if(path MATCHES "\\.cpp$")
      file(STRINGS ${path} macros REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
      list(LENGTH macros n)
      math(EXPR cases "${cases} + ${n}")
    endif()
  endforeach()
  math(EXPR shares "(${cases} + ${MH_CASES_PER_SHARE} - 1) / ${MH_CASES_PER_SHARE}")
  if(T_SHARES)
    set(shares ${T_SHARES})
  elseif(shares LESS 1)
    set(shares 1)
  endif()
  foreach(i RANGE 1 ${shares})
    math(EXPR index "${i} - 1")
    add_test(NAME ${name}:${i}/${shares} COMMAND ${name})
    set_tests_properties(${name}:${i}/${shares} PROPERTIES TIMEOUT 1200 ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shares};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt. Used by
# tests/ and bench/, whose folders mirror the source tree and hold no
# CMakeLists of their own above the leaves.
function(mh_add_tree)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# A path as tests and benchmarks are given it: relative to the build's top
# folder, which they find from where they run (testsupport::InBuild). The
# same text in every checkout, so a compiler cache serves a fresh clone too.
function(mh_build_relative out path)
  file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${path})
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()
