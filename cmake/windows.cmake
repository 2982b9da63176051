# Windows build: tornquil.exe itself, and the end-to-end tests that run it
# under Wine.
enable_language(RC)

add_executable(tornquil WIN32
  src/platform/winmain-win32.cc
  src/platform/registry-win32.cc
  src/platform/files-win32.cc
  src/platform/clipboard-win32.cc
  src/platform/end_run-win32.cc
  res/tornquil.rc)
target_link_libraries(tornquil PRIVATE tornquil_logic)
# The runtime is linked in, so only the system's own DLLs are imported and no
# runtime DLL can be missing or planted beside the program.
target_link_options(tornquil PRIVATE
  -static -static-libgcc -static-libstdc++ -Wl,--gc-sections -s)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # Subsystem and OS version 4.0: the Windows 95 / NT 4.0 generation.
  target_link_options(tornquil PRIVATE
    -Wl,--subsystem,windows:4.0
    -Wl,--major-os-version,4 -Wl,--minor-os-version,0)
endif()
target_compile_options(tornquil_logic PUBLIC
  -ffunction-sections -fdata-sections -fno-threadsafe-statics)

include(tests/e2e/e2e.cmake)
