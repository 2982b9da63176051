# End-to-end tests: the real tornquil.exe, started as a process of its own
# under Wine, in a fresh prefix made for the test run. The cases and the
# clipboard viewer are Windows programs of the tests' own, built for the
# same machine as tornquil.exe and run through Wine as well.
# The cases' program: a small main, the shared harness, and one file of
# cases for each subject, run in this order through the list that the
# build writes from it (subjects.inc), as Wine's conformance tests do.
set(e2e_subjects lookup clipboard reports image runtime wow64)
set(e2e_sources tests/e2e/main.cc tests/e2e/harness.cc tests/e2e/clipread.cc)
set(subject_lines "// Made by the build from e2e_subjects in e2e.cmake.\n")
foreach(subject IN LISTS e2e_subjects)
  list(APPEND e2e_sources tests/e2e/${subject}.cc)
  string(APPEND subject_lines "SUBJECT(${subject})\n")
endforeach()
file(CONFIGURE OUTPUT e2e-subjects/subjects.inc CONTENT "${subject_lines}")
add_executable(e2e ${e2e_sources})
target_include_directories(e2e PRIVATE ${CMAKE_BINARY_DIR}/e2e-subjects)
add_executable(clipview tests/e2e/clipview.cc tests/e2e/clipread.cc)
# Stands in for e2e.exe in the tests of run-cases.cmd's failures.
add_executable(e2e_standin tests/windows/e2e_standin.cc)
# std::source_location, for checks that name their file and line.
set_property(TARGET e2e PROPERTY CXX_STANDARD 20)
target_link_libraries(e2e PRIVATE version ole32)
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
foreach(path BUILD RESULTS)
  string(REPLACE "&" "&amp;" TORNQUIL_WSB_${path} "${build_on_windows}")
  string(REPLACE "<" "&lt;" TORNQUIL_WSB_${path} "${TORNQUIL_WSB_${path}}")
  string(REPLACE ">" "&gt;" TORNQUIL_WSB_${path} "${TORNQUIL_WSB_${path}}")
endforeach()
string(APPEND TORNQUIL_WSB_RESULTS "\\sandbox-results")
configure_file(${CMAKE_SOURCE_DIR}/tests/windows/tornquil-e2e.wsb.in
               tornquil-e2e.wsb @ONLY)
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
  # Natively where the kernel runs 32-bit code, else through QEMU; wine32
  # says which, or why neither works.
  execute_process(COMMAND ${e2e_dir}/wine32 --how
                  RESULT_VARIABLE wine_status OUTPUT_VARIABLE wine_route
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(wine ${e2e_dir}/wine32 /usr/lib/wine/wine)
  set(wine_check ${e2e_dir}/wine32 --how)
else()
  execute_process(COMMAND /usr/lib/wine/wine64 --version
                  RESULT_VARIABLE wine_status OUTPUT_QUIET ERROR_QUIET)
  set(wine_route "/usr/lib/wine/wine64 cannot run on this machine")
  set(wine /usr/lib/wine/wine64)
  set(wine_check /usr/lib/wine/wine64 --version)
endif()
if(NOT wine_status EQUAL 0)
  add_test(NAME e2e.unavailable
           COMMAND sh -c "echo '${wine_route}'; exit 77")
  set_tests_properties(e2e.unavailable PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()
message(STATUS "End-to-end tests: ${wine_route}")

# The cases are what e2e.exe --list prints, run under Wine once e2e.exe is
# built; ctest registers a test for each from that list (e2e-cases.cmake,
# read whenever ctest runs), so a case added to the program is a test at
# once and none is lost to a pattern.
if(TORNQUIL_32BIT)
  set(list_layout win32)
else()
  set(list_layout win64)
endif()
option(TORNQUIL_LIST_CASES "List the end-to-end cases once e2e.exe is built" ON)
# The prefix that listed them is kept, and the test runs' prefixes of its
# layout are copies of it.
set(E2E_PREFIX_TEMPLATE ${CMAKE_BINARY_DIR}/wine-prefix-template)
if(TORNQUIL_LIST_CASES)
  add_custom_command(TARGET e2e POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env
            TORNQUIL_PREFIX_TEMPLATE=${E2E_PREFIX_TEMPLATE}
            ${e2e_dir}/list-cases ${CMAKE_BINARY_DIR}/e2e-cases.txt
            ${list_layout} $<TARGET_FILE:e2e> ${wine}
    VERBATIM)
endif()
set(E2E_EXE ${CMAKE_BINARY_DIR}/e2e${CMAKE_EXECUTABLE_SUFFIX})
# Where windows.all_cases leaves every case's verdict: a name that cmd
# must be given with care.
set(E2E_RESULTS "${CMAKE_BINARY_DIR}/all-cases/res ults & (x)!")
configure_file(${e2e_dir}/cases.cmake.in e2e-cases.cmake @ONLY)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_BINARY_DIR}/e2e-cases.cmake)

add_test(NAME e2e.route COMMAND ${wine_check})
# The Windows Sandbox file, and run-cases.cmd as a contributor runs it on a
# disposable Windows, here under Wine in a prefix of their own.
add_test(NAME windows.sandbox_file
         COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/sandbox_file
                 ${CMAKE_BINARY_DIR}/tornquil-e2e.wsb ${build_on_windows})
add_test(NAME windows.run_cases
         COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/run_cases
                 ${CMAKE_BINARY_DIR}/wine-prefix-run-cases ${list_layout}
                 ${CMAKE_BINARY_DIR} ${wine})
set_tests_properties(windows.run_cases PROPERTIES TIMEOUT 600
  ENVIRONMENT TORNQUIL_PREFIX_TEMPLATE=${E2E_PREFIX_TEMPLATE})
# Every case once, through run-cases.cmd; each case's test reads its
# verdict from there (e2e-cases.cmake). The longest test: it goes first.
add_test(NAME windows.all_cases
         COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/all_cases
                 ${CMAKE_BINARY_DIR}/wine-prefix-all-cases ${list_layout}
                 ${CMAKE_BINARY_DIR} ${E2E_RESULTS} ${wine})
set_tests_properties(windows.all_cases PROPERTIES TIMEOUT 1800 COST 1000
  FIXTURES_SETUP all_cases
  ENVIRONMENT TORNQUIL_PREFIX_TEMPLATE=${E2E_PREFIX_TEMPLATE})
# The manifest the build wrote (which the manifest case finds, byte for
# byte, in the image) is well-formed XML to libxml2 as well as to XmlLite.
add_test(NAME image.manifest_xml
         COMMAND xmllint --noout ${CMAKE_BINARY_DIR}/tornquil.manifest)
# The harness itself: the list against the sources, verdicts, needs and
# the marker.
add_test(NAME e2e.self_test
         COMMAND ${e2e_dir}/self_test ${CMAKE_BINARY_DIR}/wine-prefix-e2e
                 ${CMAKE_BINARY_DIR} ${CMAKE_OBJDUMP} ${wine})
set_tests_properties(e2e.self_test PROPERTIES
                     FIXTURES_REQUIRED e2e_prefix RESOURCE_LOCK e2e_prefix)
if(TORNQUIL_32BIT)
  # The README's run command, ended while it makes its prefix and while
  # the program runs.
  add_test(NAME scripts.run_interrupted
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/scripts/run_interrupted.sh
                   ${CMAKE_BINARY_DIR})
  set_tests_properties(scripts.run_interrupted PROPERTIES TIMEOUT 300)
  # The same sources built without optimization work too.
  add_test(NAME e2e.debug_build
           COMMAND ${e2e_dir}/debug_build ${CMAKE_SOURCE_DIR}
                   ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER}
                   ${CMAKE_BINARY_DIR}/wine-prefix-e2e ${wine})
  set_tests_properties(e2e.debug_build PROPERTIES
                       FIXTURES_REQUIRED e2e_prefix RESOURCE_LOCK e2e_prefix
                       TIMEOUT 600)
endif()
