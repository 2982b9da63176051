# Windows build: tornquil.exe itself, the benchmark's floor program, and the
# end-to-end tests that run them under Wine.
enable_language(RC)

# Compiler and linker flags of tornquil.exe, given as well to the floor
# program that the benchmark measures it against.
set(tornquil_compile_flags
    -ffunction-sections -fdata-sections -fno-threadsafe-statics)
function(tornquil_program_flags target)
  target_compile_options(${target} PRIVATE ${tornquil_compile_flags})
  # The runtime is linked in, so only the system's own DLLs are imported and
  # no runtime DLL can be missing or planted beside the program.
  target_link_options(${target} PRIVATE
    -static -static-libgcc -static-libstdc++ -Wl,--gc-sections -s)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    # Subsystem and OS version 4.0: the Windows 95 / NT 4.0 generation.
    target_link_options(${target} PRIVATE
      -Wl,--subsystem,windows:4.0
      -Wl,--major-os-version,4 -Wl,--minor-os-version,0)
  endif()
endfunction()

add_executable(tornquil WIN32
  src/platform/winmain-win32.cc
  src/platform/registry-win32.cc
  src/platform/files-win32.cc
  src/platform/clipboard-win32.cc
  src/platform/end_run-win32.cc
  res/tornquil.rc)
target_link_libraries(tornquil PRIVATE tornquil_logic)
target_compile_options(tornquil_logic PRIVATE ${tornquil_compile_flags})
tornquil_program_flags(tornquil)

add_executable(floor WIN32 bench/floor.cc)
target_compile_options(floor PRIVATE -Wall -Wextra)
tornquil_program_flags(floor)

include(tests/e2e/e2e.cmake)
