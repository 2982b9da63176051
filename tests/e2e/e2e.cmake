# End-to-end tests: the real tornquil.exe, started as a process of its own
# under Wine, in a fresh prefix made for each case. The cases and the
# clipboard viewer are Windows programs of the tests' own, built for the
# same machine as tornquil.exe and run through Wine as well.
#
# The cases are the rows of tests/e2e/cases.h, which the compiler reads
# into e2e.exe's table and the build reads here, to know the subjects'
# files and to register a test for each case: neither needs the other, and
# no Wine runs to build. A row this cannot read, or a name twice, stops the
# configure with the row.
set(e2e_table ${CMAKE_SOURCE_DIR}/tests/e2e/cases.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${e2e_table})
file(STRINGS ${e2e_table} e2e_rows REGEX "CASE\\(")
set(e2e_cases)
set(e2e_subjects)
set(e2e_listed "")
foreach(row IN LISTS e2e_rows)
  if(row MATCHES "^//")
    continue()
  endif()
  if(NOT row MATCHES "^CASE\\(([a-z0-9_]+), ([a-z0-9_]+), (nothing|short_names|cp932|cp936|japanese_input|wow64), (once|also_wow64), ([1-9][0-9]*)\\)$")
    message(FATAL_ERROR "tests/e2e/cases.h: a row the build cannot read "
                        "(CASE(name, subject, needs, group, seconds) alone "
                        "on its line): ${row}")
  endif()
  set(case ${CMAKE_MATCH_1})
  if(case IN_LIST e2e_cases)
    message(FATAL_ERROR "tests/e2e/cases.h: the case ${case} is declared twice")
  endif()
  list(APPEND e2e_cases ${case})
  list(APPEND e2e_subjects ${CMAKE_MATCH_2})
  set(e2e_needs_${case} ${CMAKE_MATCH_3})
  set(e2e_group_${case} ${CMAKE_MATCH_4})
  set(e2e_seconds_${case} ${CMAKE_MATCH_5})
  string(APPEND e2e_listed "${case} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5}\n")
endforeach()
if(NOT e2e_cases)
  message(FATAL_ERROR "tests/e2e/cases.h declares no case")
endif()
list(REMOVE_DUPLICATES e2e_subjects)
# The table as the build read it, for harness.self_test to hold e2e.exe --list
# against.
file(CONFIGURE OUTPUT e2e-cases.txt CONTENT "${e2e_listed}")

# The cases' program: a small main, the shared harness, and the file of
# each subject.
set(e2e_sources tests/e2e/main.cc tests/e2e/harness.cc tests/e2e/clipread.cc)
foreach(subject IN LISTS e2e_subjects)
  list(APPEND e2e_sources tests/e2e/${subject}.cc)
endforeach()
add_executable(e2e ${e2e_sources})
add_executable(clipview tests/e2e/clipview.cc tests/e2e/clipread.cc)
# Stands in for e2e.exe in the tests of run-cases.cmd's failures.
add_executable(e2e_standin tests/windows/e2e_standin.cc)
# std::source_location, for checks that name their file and line.
set_property(TARGET e2e PROPERTY CXX_STANDARD 20)
target_link_libraries(e2e PRIVATE version)
# The version the cases expect in the manifest and the version record: the
# project's own, from the one place it is set.
target_compile_definitions(e2e PRIVATE
  TORNQUIL_VERSION="${PROJECT_VERSION}"
  TORNQUIL_VERSION_NUMBERS=${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK})
foreach(helper e2e clipview e2e_standin)
  target_compile_options(${helper} PRIVATE -Wall -Wextra)
  target_link_options(${helper} PRIVATE -static)
endforeach()
# Drives the program's own runtime and clipboard backend directly.
add_executable(runtime_check WIN32 tests/e2e/runtime_check.cc
               src/platform/clipboard-win32.cc
               src/platform/registry-win32.cc)
target_link_libraries(runtime_check PRIVATE tornquil_logic)
target_compile_options(runtime_check PRIVATE -Wall -Wextra -fno-builtin)
tornquil_program_flags(runtime_check)
add_dependencies(e2e tornquil clipview runtime_check e2e_standin)

# The cases on a real Windows: run-cases.cmd, with the CR LF line ends that
# cmd wants, and a Windows Sandbox configuration that runs it at logon with
# this folder read-only and sandbox-results writable, by this folder's
# absolute path: Windows' own, or the one that Wine gives it (drive Z: is
# the root), so that the same file is checked here.
configure_file(${CMAKE_SOURCE_DIR}/tests/windows/run-cases.cmd run-cases.cmd
               NEWLINE_STYLE CRLF)
if(CMAKE_HOST_WIN32)
  file(TO_NATIVE_PATH "${CMAKE_BINARY_DIR}" build_on_windows)
else()
  string(REPLACE "/" "\\" build_on_windows "Z:${CMAKE_BINARY_DIR}")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sandbox-results)
set(BUILD "${build_on_windows}")
set(OUT ${CMAKE_BINARY_DIR}/tornquil-e2e.wsb)
include(${CMAKE_SOURCE_DIR}/tests/windows/sandbox-file.cmake)
# The README's batch file, beside the programs, as a Windows user keeps it.
configure_file(${CMAKE_SOURCE_DIR}/examples/tornquil.cmd tornquil.cmd
               NEWLINE_STYLE CRLF)

# The checks and the Wine runs are shell scripts for Linux; a build on
# Windows makes the programs alone.
if(NOT CMAKE_HOST_UNIX)
  return()
endif()
enable_testing()

set(e2e_dir ${CMAKE_SOURCE_DIR}/tests/e2e)
if(TORNQUIL_32BIT)
  # Natively where the kernel runs 32-bit code, else through QEMU; isolate
  # says which, or why neither works.
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tests/isolate --how
                  RESULT_VARIABLE wine_status OUTPUT_VARIABLE wine_route
                  ERROR_VARIABLE wine_route OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_STRIP_TRAILING_WHITESPACE)
  set(wine ${e2e_dir}/wine32 /usr/lib/wine/wine)
  set(wine64 ${e2e_dir}/wine32 /usr/lib/wine/wine64)
  set(wine_check ${CMAKE_SOURCE_DIR}/tests/isolate --how)
  set(e2e_layout win32)
else()
  execute_process(COMMAND /usr/lib/wine/wine64 --version
                  RESULT_VARIABLE wine_status OUTPUT_VARIABLE wine_route
                  ERROR_VARIABLE wine_route OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_STRIP_TRAILING_WHITESPACE)
  set(wine /usr/lib/wine/wine64)
  set(wine64 /usr/lib/wine/wine64)
  set(wine_check /usr/lib/wine/wine64 --version)
  set(e2e_layout win64)
endif()
if(NOT wine_status EQUAL 0)
  # One test stands for them all, and says why; through the shell checks'
  # rule, so that in CI, where the install step gives Wine, it fails.
  message(STATUS "End-to-end tests: none can run here (${wine_route}); "
                 "harness.unavailable says so")
  add_test(NAME harness.unavailable
           COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/unavailable "${wine_route}")
  set_tests_properties(harness.unavailable PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()
# What this build registers, said as it is: the rows that need WoW64 run
# only where a 32-bit image can meet a 64-bit Windows.
set(e2e_here "")
set(e2e_wow64 "")
set(e2e_elsewhere "")
foreach(case IN LISTS e2e_cases)
  if(NOT e2e_needs_${case} STREQUAL "wow64")
    list(APPEND e2e_here ${case})
  elseif(NOT TORNQUIL_32BIT)
    list(APPEND e2e_elsewhere ${case})
  endif()
  if(TORNQUIL_32BIT AND (e2e_needs_${case} STREQUAL "wow64" OR
                         e2e_group_${case} STREQUAL "also_wow64"))
    list(APPEND e2e_wow64 ${case})
  endif()
endforeach()
list(LENGTH e2e_cases e2e_count)
list(LENGTH e2e_here e2e_here_count)
list(LENGTH e2e_wow64 e2e_wow64_count)
string(CONCAT e2e_said "End-to-end tests: of ${e2e_count} cases, "
       "${e2e_here_count} as e2e.CASE in ${e2e_layout} prefixes")
if(TORNQUIL_32BIT)
  string(APPEND e2e_said ", ${e2e_wow64_count} as wow64.CASE in win64 "
                         "prefixes (WoW64)")
else()
  string(REPLACE ";" ", " e2e_elsewhere_names "${e2e_elsewhere}")
  string(APPEND e2e_said "; not here, since they need a 32-bit image on "
                         "64-bit Windows, which the win32 preset runs: "
                         "${e2e_elsewhere_names}")
endif()
message(STATUS "${e2e_said}; each in a Wine prefix of its own (${wine_route})")

set(E2E_EXE ${CMAKE_BINARY_DIR}/e2e${CMAKE_EXECUTABLE_SUFFIX})
# Everything that starts Wine runs in namespaces of its own, which the
# kernel takes down with every process in them when the test ends, however
# it ends; 32-bit code natively, or through QEMU inside them, in either
# build (the 64-bit Wine starts 32-bit programs in WoW64 prefixes). The
# shell checks isolate themselves (tests/harness.sh).
set(isolate ${CMAKE_SOURCE_DIR}/tests/isolate --32bit)
# A stopped prefix per layout, made once (again only when Wine or
# wine-prefix changes), that every prefix of that layout lies over. A
# 64-bit one is made by Wine's 64-bit loader, natively, in either build.
function(e2e_template layout)
  if(layout STREQUAL "win64")
    set(maker ${wine64})
  else()
    set(maker ${wine})
  endif()
  add_test(NAME harness.template_${layout}
           COMMAND ${isolate} ${e2e_dir}/wine-prefix template
                   ${CMAKE_BINARY_DIR}/wine-template-${layout} ${layout} ${maker})
  set_tests_properties(harness.template_${layout} PROPERTIES
                       FIXTURES_SETUP template_${layout} TIMEOUT 600)
endfunction()
# test_in_prefix TEST LAYOUT: TEST's prefixes lie over LAYOUT's template.
function(test_in_prefix test layout)
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED template_${layout}
    ENVIRONMENT TORNQUIL_PREFIX_TEMPLATE=${CMAKE_BINARY_DIR}/wine-template-${layout})
endfunction()
# GROUP.CASE: CASE alone, in a prefix of LAYOUT made for it.
function(e2e_case group case layout)
  add_test(NAME ${group}.${case}
           COMMAND ${isolate} ${e2e_dir}/run-case ${layout}
                   ${e2e_needs_${case}} ${E2E_EXE} ${case} ${wine})
  test_in_prefix(${group}.${case} ${layout})
  # A minute beyond e2e.exe's own limit, for making the prefix.
  math(EXPR limit "${e2e_seconds_${case}} + 60")
  set_tests_properties(${group}.${case} PROPERTIES TIMEOUT ${limit})
endfunction()
e2e_template(${e2e_layout})
# Every case runs in a prefix of the image's own kind, but those that need
# WoW64: they, and the main paths beside them (also_wow64), run as wow64.*
# in a 64-bit prefix, where a 32-bit image runs through WoW64.
foreach(case IN LISTS e2e_cases)
  if(NOT e2e_needs_${case} STREQUAL "wow64")
    e2e_case(e2e ${case} ${e2e_layout})
  endif()
endforeach()
if(TORNQUIL_32BIT)
  e2e_template(win64)
  foreach(case IN LISTS e2e_cases)
    if(e2e_needs_${case} STREQUAL "wow64" OR
       e2e_group_${case} STREQUAL "also_wow64")
      e2e_case(wow64 ${case} win64)
    endif()
  endforeach()
endif()
# The longest case goes first.
set_tests_properties(e2e.contention PROPERTIES COST 1000)

add_test(NAME harness.route COMMAND ${wine_check})
# The Windows Sandbox file, and run-cases.cmd as a contributor runs it on a
# disposable Windows, here under Wine, with a stand-in for e2e.exe.
add_test(NAME windows.sandbox_file
         COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/sandbox_file
                 ${CMAKE_BINARY_DIR}/tornquil-e2e.wsb ${build_on_windows})
# A 64-bit prefix and Wine's 64-bit loader for it in either build: cmd
# itself then runs natively, not through QEMU, and the programs of either
# build run there.
add_test(NAME windows.run_cases
         COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/run_cases
                 win64
                 ${CMAKE_BINARY_DIR} ${wine64})
test_in_prefix(windows.run_cases win64)
set_tests_properties(windows.run_cases PROPERTIES TIMEOUT 600)
# The manifest the build wrote (which the manifest case finds, byte for
# byte, in the image) is well-formed XML to libxml2 as well as to XmlLite.
add_test(NAME image.manifest_xml
         COMMAND xmllint --noout ${CMAKE_BINARY_DIR}/tornquil.manifest)
# The harness itself: its list against the table, verdicts, needs and the
# marker.
add_test(NAME harness.self_test
         COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/self_test
                 ${e2e_layout} ${CMAKE_BINARY_DIR} ${wine})
test_in_prefix(harness.self_test ${e2e_layout})
# The namespaces every Wine test runs in: a run ended early and late by
# each signal leaves nothing; nothing done in a prefix reaches the template.
add_test(NAME harness.isolate
         COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/isolate ${e2e_layout}
                 ${CMAKE_BINARY_DIR} ${wine})
test_in_prefix(harness.isolate ${e2e_layout})
set_tests_properties(harness.isolate PROPERTIES TIMEOUT 600)
if(TORNQUIL_32BIT)
  # The README's run command, ended while it makes its prefix and while
  # the program runs.
  add_test(NAME scripts.run_interrupted
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/scripts/run_interrupted.sh
                   ${CMAKE_BINARY_DIR})
  test_in_prefix(scripts.run_interrupted ${e2e_layout})
  set_tests_properties(scripts.run_interrupted PROPERTIES TIMEOUT 300)
  # The same sources built without optimization work too.
  add_test(NAME harness.debug_build
           COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/debug_build ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                   ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER}
                   ${e2e_layout}
                   ${wine})
  test_in_prefix(harness.debug_build ${e2e_layout})
  set_tests_properties(harness.debug_build PROPERTIES TIMEOUT 600)
endif()
