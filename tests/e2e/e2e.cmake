# End-to-end tests: the real tornquil.exe, started as a process of its own
# under Wine, in a fresh prefix made for the test run. The cases and the
# clipboard viewer are Windows programs of the tests' own, built for the
# same machine as tornquil.exe and run through Wine as well.
add_executable(e2e tests/e2e/e2e.cc tests/e2e/machine_state.cc)
add_executable(clipview tests/e2e/clipview.cc)
target_link_libraries(e2e PRIVATE version)
foreach(helper e2e clipview)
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
add_dependencies(e2e tornquil clipview runtime_check)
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
add_test(NAME release.zip
         COMMAND ${CMAKE_SOURCE_DIR}/tests/release-check ${CMAKE_BINARY_DIR})
if(TORNQUIL_32BIT)
  add_test(NAME pe.headers
           COMMAND ${CMAKE_SOURCE_DIR}/tests/pe-check ${CMAKE_OBJDUMP}
                   $<TARGET_FILE:tornquil>)
  add_test(NAME release.same_bytes
           COMMAND ${CMAKE_SOURCE_DIR}/tests/repro-check ${CMAKE_SOURCE_DIR}
                   $<TARGET_FILE:tornquil> ${CMAKE_CXX_COMPILER}
                   ${CMAKE_RC_COMPILER} ${CMAKE_OBJDUMP})
  set_tests_properties(release.same_bytes PROPERTIES TIMEOUT 600)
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

# The case names, as the tables in e2e.cc list them; a new case there
# reconfigures. Cases named wow64_* need a 32-bit program on 64-bit Windows,
# cases named cp932_* a Japanese system, cases named input_language_* a
# Japanese input language on a Western system.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${e2e_dir}/e2e.cc)
file(STRINGS ${e2e_dir}/e2e.cc case_lines REGEX "^    {\"[a-z0-9_]+\", ")
set(cases)
set(wow64_cases)
foreach(line IN LISTS case_lines)
  string(REGEX REPLACE "^    {\"([a-z0-9_]+)\".*" "\\1" case "${line}")
  if(case MATCHES "^wow64_")
    list(APPEND wow64_cases ${case})
  else()
    list(APPEND cases ${case})
  endif()
endforeach()

# A prefix of LAYOUT for the tests GROUP.*, made before them and removed
# after them, and one test for each case named after LAYOUT.
function(e2e_group group layout)
  set(prefix ${CMAKE_BINARY_DIR}/wine-prefix-${group})
  add_test(NAME ${group}.prefix.setup
           COMMAND ${e2e_dir}/wine-prefix setup ${prefix} ${layout} ${wine})
  add_test(NAME ${group}.prefix.teardown
           COMMAND ${e2e_dir}/wine-prefix teardown ${prefix} ${layout} ${wine})
  set_tests_properties(${group}.prefix.setup PROPERTIES
                       FIXTURES_SETUP ${group}_prefix TIMEOUT 600)
  set_tests_properties(${group}.prefix.teardown PROPERTIES
                       FIXTURES_CLEANUP ${group}_prefix)
  foreach(case IN LISTS ARGN)
    add_test(NAME ${group}.${case}
             COMMAND ${e2e_dir}/wine-run env WINEDEBUG=-all
                     WINEPREFIX=${prefix} ${wine} $<TARGET_FILE:e2e> ${case})
    set_tests_properties(${group}.${case} PROPERTIES
                         FIXTURES_REQUIRED ${group}_prefix
                         RESOURCE_LOCK ${group}_prefix
                         TIMEOUT 300)
    # Wine takes its ANSI code page from the Unix locale's character type,
    # and the input language from its messages' language; and it names
    # files on the Unix side in the locale's character set. So each case
    # sets the locale it needs, whatever the caller has (often none, which
    # gives file names of ASCII alone): UTF-8 and code page 1252, unless
    # the case is about another.
    set_tests_properties(${group}.${case} PROPERTIES
                         ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8")
    if(case MATCHES "^cp932_")
      set_tests_properties(${group}.${case} PROPERTIES
                           ENVIRONMENT "LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8")
    elseif(case MATCHES "^input_language_")
      set_tests_properties(${group}.${case} PROPERTIES ENVIRONMENT
                           "LANG=C.UTF-8;LC_ALL=;LC_MESSAGES=ja_JP.UTF-8")
    endif()
  endforeach()
endfunction()

add_test(NAME e2e.route COMMAND ${wine_check})
if(TORNQUIL_32BIT)
  e2e_group(e2e win32 ${cases})
  # The same sources built without optimization work too.
  add_test(NAME e2e.debug_build
           COMMAND ${CMAKE_SOURCE_DIR}/tests/debug-check ${CMAKE_SOURCE_DIR}
                   ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER}
                   ${CMAKE_BINARY_DIR}/wine-prefix-e2e ${wine})
  set_tests_properties(e2e.debug_build PROPERTIES
                       FIXTURES_REQUIRED e2e_prefix RESOURCE_LOCK e2e_prefix
                       TIMEOUT 600)
  # The same image on a 64-bit Windows, through WoW64.
  e2e_group(wow64 win64 found_per_user found_machine_wide found_nowhere
            earlier_content_gone ${wow64_cases})
else()
  e2e_group(e2e win64 ${cases})
endif()
