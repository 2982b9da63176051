# The fuzz build (clang): the logic and the stand-in instrumented for
# coverage and the sanitizers, and the fuzzer run for a bounded time as a
# test.
add_executable(run_fuzzer tests/fuzz/run_fuzzer.cc)
target_link_libraries(run_fuzzer PRIVATE tornquil_logic platform_host)
target_link_options(run_fuzzer PRIVATE -fsanitize=fuzzer)

set(TORNQUIL_FUZZ_SECONDS 60 CACHE STRING "How long the fuzz test runs")
add_test(NAME fuzz.run
         COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz-run
                 $<TARGET_FILE:run_fuzzer>
                 ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus
                 ${TORNQUIL_FUZZ_SECONDS})
set_tests_properties(fuzz.run PROPERTIES TIMEOUT 600)
