# Native build: the logic over the in-memory stand-in, tested with
# GoogleTest, or fuzzed when TORNQUIL_FUZZ is on.
enable_testing()

add_library(platform_host STATIC
  src/platform/registry-host.cc
  src/platform/files-host.cc
  src/platform/clipboard-host.cc
  src/platform/codepage-host.cc
  src/platform/world-host.cc)
target_link_libraries(platform_host PUBLIC tornquil_logic)

option(TORNQUIL_FUZZ "Build the fuzzer (clang) instead of the unit tests" OFF)
if(TORNQUIL_FUZZ)
  include(tests/fuzz/fuzz.cmake)
  return()
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(tornquil_tests
  src/lookup/registry_value_test.cc
  src/lookup/locate_reader_test.cc
  src/run/run_test.cc
  src/platform/end_run-host.cc)
target_link_libraries(tornquil_tests PRIVATE
  tornquil_logic platform_host GTest::gtest_main)
gtest_discover_tests(tornquil_tests TEST_PREFIX "host.")

# The sanitized build stops at the first fault it finds, or a test that
# met one would pass.
option(TORNQUIL_SANITIZED "The sanitizers' build: check that they stop" OFF)
if(TORNQUIL_SANITIZED)
  add_executable(sanitize_stops tests/sanitize/stops.cc)
  # Ended by the sanitizer: a failure, and its report.
  add_test(NAME sanitize.stops COMMAND sh -c
    "out=$(\"$0\" 2>&1); status=$?; printf '%s\\n' \"$out\"; [ $status -ne 0 ] && printf '%s\\n' \"$out\" | grep -q 'runtime error: signed integer overflow'"
    $<TARGET_FILE:sanitize_stops>)
endif()

# The shell checks: each exits 77 when it cannot do its work here (and
# says why), which ctest shows as Skipped, never Passed. They check the
# scripts, not this build, so the sanitized build leaves them to the plain
# one.
option(TORNQUIL_SHELL_CHECKS "Run the shell checks with this build" ON)
if(NOT TORNQUIL_SHELL_CHECKS)
  return()
endif()
# The apt sources that the package step derives the backports entry from:
# a table of sample files, never the machine's own.
add_test(NAME scripts.apt_sources
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/scripts/apt_sources.sh)
# The workflow that runs the end-to-end cases on a hosted Windows runner,
# through a linter for its kind of file.
add_test(NAME workflow.lint
  COMMAND ${CMAKE_SOURCE_DIR}/tests/workflow/lint)
# What the workflow must do, beyond its syntax.
add_test(NAME workflow.meaning COMMAND ${CMAKE_SOURCE_DIR}/tests/workflow/meaning)
# The README shows the examples that the end-to-end tests run.
add_test(NAME readme.examples COMMAND ${CMAKE_SOURCE_DIR}/tests/readme/examples)
# How an end-to-end case is run, with stand-ins for Wine.
add_test(NAME harness.run_case
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/harness/run_case.sh)
# When a test run's prefix is a copy of the one that listed the cases.
add_test(NAME harness.prefix_template
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/harness/prefix_template.sh)
# The statuses that isolate hands on, seen from outside its namespaces.
add_test(NAME harness.status COMMAND sh ${CMAKE_SOURCE_DIR}/tests/harness/status)
# The namespaces a test runs in, without Wine.
add_test(NAME harness.namespaces
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/harness/namespaces)
# Wine's 32-bit loader where the kernel runs no 32-bit code.
add_test(NAME harness.wine32
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/harness/wine32.sh)
# The benchmark's timer, on commands of known cost.
add_test(NAME bench.timer COMMAND sh ${CMAKE_SOURCE_DIR}/tests/bench/timer)
# The shell checks' harness itself.
add_test(NAME shell.self_test COMMAND sh ${CMAKE_SOURCE_DIR}/tests/shell/self_test)
# Every shell script of the project through ShellCheck.
add_test(NAME lint.shellcheck COMMAND ${CMAKE_SOURCE_DIR}/tests/lint/shellcheck)
# Every Python program through pyflakes.
add_test(NAME lint.python COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lint/python)
# Every shell check is registered, here or in the Windows builds.
add_test(NAME lint.registered
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lint/registered ${CMAKE_BINARY_DIR})
# A checkout as Git for Windows makes it keeps the scripts' line ends.
add_test(NAME lint.line_ends COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lint/line_ends)
# The README's scripts, each in a folder of its own, against stand-ins for
# whatever would change the machine.
foreach(script install_deps run test release bench_run build_on_windows)
  add_test(NAME scripts.${script}
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/scripts/${script}.sh)
endforeach()
# The contributors' containers: another Debian release's root, and what
# goes into it.
foreach(script in_debian in_debian_root copy_sources fixed_layout_profile)
  add_test(NAME containers.${script}
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/containers/${script}.sh)
endforeach()
# The release road's steps on the hosted runners.
add_test(NAME release.road COMMAND sh ${CMAKE_SOURCE_DIR}/tests/release/road.sh)
set_tests_properties(scripts.apt_sources workflow.lint workflow.meaning
  readme.examples harness.run_case harness.prefix_template harness.wine32
  harness.namespaces
  bench.timer
  lint.shellcheck lint.line_ends lint.registered lint.python scripts.install_deps
  containers.in_debian
  containers.in_debian_root scripts.run scripts.test scripts.release
  scripts.bench_run scripts.build_on_windows release.road
  containers.copy_sources containers.fixed_layout_profile
  PROPERTIES SKIP_RETURN_CODE 77)
