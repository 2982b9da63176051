# End-to-end tests: the real tornquil.exe, started as a process of its own
# under Wine, in a fresh prefix made for the test run. The cases and the
# clipboard viewer are Windows programs of the tests' own, run by CTest
# through Wine as the cross-compiling emulator.
add_executable(e2e tests/e2e/e2e.cc)
add_executable(clipview tests/e2e/clipview.cc)
target_link_libraries(e2e PRIVATE version)
foreach(helper e2e clipview)
  target_compile_options(${helper} PRIVATE -Wall -Wextra)
  target_link_options(${helper} PRIVATE -static)
endforeach()
add_dependencies(e2e tornquil clipview)

enable_testing()

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  add_test(NAME pe.headers
           COMMAND ${CMAKE_SOURCE_DIR}/tests/pe-check ${CMAKE_OBJDUMP}
                   $<TARGET_FILE:tornquil>)
  set(wine_default wine)
else()
  set(wine_default /usr/lib/wine/wine64)
endif()
set(TORNQUIL_WINE ${wine_default} CACHE STRING
    "Wine loader that runs this build's programs")

# Wine's 32-bit loader needs a kernel that runs 32-bit code; say so plainly
# where it cannot, rather than fail every case the same way.
execute_process(COMMAND ${TORNQUIL_WINE} --version
                RESULT_VARIABLE wine_status OUTPUT_QUIET ERROR_QUIET)
if(NOT wine_status EQUAL 0)
  add_test(NAME e2e.unavailable
           COMMAND sh -c "echo '${TORNQUIL_WINE} cannot run on this machine'; exit 77")
  set_tests_properties(e2e.unavailable PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()

set(prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set_target_properties(e2e PROPERTIES CROSSCOMPILING_EMULATOR
                      "${CMAKE_SOURCE_DIR}/tests/e2e/wine-run;env;WINEDEBUG=-all;WINEPREFIX=${prefix};${TORNQUIL_WINE}")
add_test(NAME e2e.prefix.setup
         COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/wine-prefix setup ${prefix}
                 ${TORNQUIL_WINE})
add_test(NAME e2e.prefix.teardown
         COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/wine-prefix teardown ${prefix}
                 ${TORNQUIL_WINE})
set_tests_properties(e2e.prefix.setup PROPERTIES
                     FIXTURES_SETUP wine_prefix TIMEOUT 600)
set_tests_properties(e2e.prefix.teardown PROPERTIES
                     FIXTURES_CLEANUP wine_prefix)

# The case names, as the tables in e2e.cc list them; a new case there
# reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/tests/e2e/e2e.cc)
file(STRINGS tests/e2e/e2e.cc case_lines REGEX "^    {\"[a-z0-9_]+\", ")
foreach(line IN LISTS case_lines)
  string(REGEX REPLACE "^    {\"([a-z0-9_]+)\".*" "\\1" case "${line}")
  add_test(NAME e2e.${case} COMMAND e2e ${case})
  set_tests_properties(e2e.${case} PROPERTIES
                       FIXTURES_REQUIRED wine_prefix
                       RESOURCE_LOCK wine_prefix
                       TIMEOUT 180)
endforeach()
