# Windows build: tornquil.exe itself, the benchmark's floor program, and the
# end-to-end tests that run them under Wine.
enable_language(RC)

# A build that names no type gets the release's, as the presets do.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Build type" FORCE)
endif()

# What makes the image 32-bit is the compiler's target, not the name of
# the machine that builds it: a build on Windows names its own processor
# (AMD64 or x86), a cross build whatever its toolchain file says. So the
# 32-bit image's flags follow the pointer size, and every way of building
# gives the same image.
# The program is a 32-bit image; a compiler of another target is refused,
# not followed (an MSYS2 shell of the wrong kind, say), unless the 64-bit
# test build is asked for by name (the win64 preset).
set(TORNQUIL_IMAGE 32-bit CACHE STRING "The image to build: 32-bit (the program) or 64-bit (a test build)")
set_property(CACHE TORNQUIL_IMAGE PROPERTY STRINGS 32-bit 64-bit)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TORNQUIL_32BIT ON)
  set(compiler_image 32-bit)
else()
  set(TORNQUIL_32BIT OFF)
  set(compiler_image 64-bit)
endif()
if(NOT compiler_image STREQUAL TORNQUIL_IMAGE)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} makes ${compiler_image} code, "
    "and TORNQUIL_IMAGE asks for a ${TORNQUIL_IMAGE} image. tornquil.exe is "
    "a 32-bit program: build it with a compiler for i686 (MSYS2's MINGW32 "
    "GCC, or Debian's i686-w64-mingw32-g++), or ask for the 64-bit test "
    "build with -DTORNQUIL_IMAGE=64-bit.")
endif()

# Compiler and linker flags of tornquil.exe, given as well to the floor
# program that the benchmark measures it against. No C or C++ runtime is
# linked (runtime-win32.cc stands in for the little that is used), so
# nothing may need exceptions, type information or unwind tables; the
# 32-bit image runs on the 386 that Windows 95 asks for.
set(tornquil_compile_flags
    -ffunction-sections -fdata-sections -fno-threadsafe-statics
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-ident)
if(TORNQUIL_32BIT)
  list(APPEND tornquil_compile_flags -march=i386)
endif()

add_library(tornquil_runtime OBJECT
  src/platform/runtime-win32.cc
  src/platform/end_run-win32.cc)
target_include_directories(tornquil_runtime PRIVATE src)
target_compile_options(tornquil_runtime PRIVATE -Wall -Wextra
                       ${tornquil_compile_flags})
# The memory functions are written as loops; the compiler must not turn
# them back into calls to themselves.
set_source_files_properties(src/platform/runtime-win32.cc PROPERTIES
                            COMPILE_OPTIONS -fno-tree-loop-distribute-patterns)

function(tornquil_program_flags target)
  target_compile_options(${target} PRIVATE ${tornquil_compile_flags})
  target_link_libraries(${target} PRIVATE
    tornquil_runtime kernel32 user32 advapi32)
  # Only the system's own DLLs are imported; no time stamp is written, so
  # the same sources give the same bytes.
  target_link_options(${target} PRIVATE
    -nostdlib -Wl,--gc-sections -s -Wl,--no-insert-timestamp)
  if(TORNQUIL_32BIT)
    # Subsystem and OS version 4.0: the Windows 95 / NT 4.0 generation.
    target_link_options(${target} PRIVATE
      -Wl,--subsystem,windows:4.0
      -Wl,--major-os-version,4 -Wl,--minor-os-version,0)
  endif()
endfunction()

# The one version number, project()'s, as the version record, the manifest
# and the read-me write it: 1.0.0.0 is shown as "1.00".
string(REPLACE "." ", " TORNQUIL_VERSION_COMMAS "${PROJECT_VERSION}")
if(PROJECT_VERSION_MINOR LESS 10)
  set(TORNQUIL_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
else()
  set(TORNQUIL_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
endif()
# What the image embeds is written with LF line ends whatever the host's
# own (CMake on Windows writes CR LF unless told), so that every build
# makes the same bytes.
configure_file(res/tornquil.rc.in tornquil.rc @ONLY NEWLINE_STYLE LF)
configure_file(res/tornquil.manifest.in tornquil.manifest @ONLY
               NEWLINE_STYLE LF)

add_executable(tornquil WIN32
  src/platform/winmain-win32.cc
  src/platform/registry-win32.cc
  src/platform/files-win32.cc
  src/platform/clipboard-win32.cc
  src/platform/codepage-win32.cc
  ${CMAKE_BINARY_DIR}/tornquil.rc)
# windres reports no dependencies: the files the script embeds are named.
set_source_files_properties(${CMAKE_BINARY_DIR}/tornquil.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_BINARY_DIR}/tornquil.manifest;${CMAKE_SOURCE_DIR}/res/tornquil.ico")
target_link_libraries(tornquil PRIVATE tornquil_logic)
target_compile_options(tornquil_logic PRIVATE ${tornquil_compile_flags})
tornquil_program_flags(tornquil)

add_executable(floor WIN32 bench/floor.cc)
target_compile_options(floor PRIVATE -Wall -Wextra)
tornquil_program_flags(floor)


# The release: tornquil.exe as built, a read-me for Windows users, the
# licence and what built it (all three with CRLF line ends), and the sums
# of all four, zipped by `cpack --preset win32`.
configure_file(res/README.txt.in README.txt NEWLINE_STYLE CRLF @ONLY)
configure_file(LICENSE LICENSE.txt NEWLINE_STYLE CRLF @ONLY)
if(TORNQUIL_32BIT)
  set(toolchain_packages g++-mingw-w64-i686-win32,binutils-mingw-w64-i686)
else()
  set(toolchain_packages g++-mingw-w64-x86-64-win32,binutils-mingw-w64-x86-64)
endif()
add_custom_command(
  OUTPUT BUILDINFO.txt
  COMMAND ${CMAKE_COMMAND} -D OUT=${CMAKE_BINARY_DIR}/BUILDINFO.txt
          -D CXX=${CMAKE_CXX_COMPILER} -D LINKER=${CMAKE_LINKER}
          -D RC=${CMAKE_RC_COMPILER}
          -D PACKAGES=${toolchain_packages},cmake
          -P ${CMAKE_SOURCE_DIR}/cmake/buildinfo.cmake
  DEPENDS tornquil ${CMAKE_SOURCE_DIR}/cmake/buildinfo.cmake
  VERBATIM)
add_custom_command(
  OUTPUT SHA256SUMS
  COMMAND ${CMAKE_COMMAND} -D DIR=${CMAKE_BINARY_DIR}
          -D FILES=$<TARGET_FILE_NAME:tornquil>,README.txt,LICENSE.txt,BUILDINFO.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/sha256sums.cmake
  DEPENDS tornquil ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
          ${CMAKE_BINARY_DIR}/BUILDINFO.txt
          ${CMAKE_SOURCE_DIR}/cmake/sha256sums.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
add_custom_target(release_files ALL DEPENDS SHA256SUMS)
install(FILES $<TARGET_FILE:tornquil> ${CMAKE_BINARY_DIR}/README.txt
              ${CMAKE_BINARY_DIR}/LICENSE.txt
              ${CMAKE_BINARY_DIR}/BUILDINFO.txt ${CMAKE_BINARY_DIR}/SHA256SUMS
        DESTINATION .)
if(TORNQUIL_32BIT)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_SYSTEM_NAME win64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME
    "tornquil-${TORNQUIL_VERSION_TEXT}-${CPACK_SYSTEM_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)

# The release's tests, on Linux: the zip as CPack makes it; the image's
# headers, imports and instructions; and the same bytes from clean builds.
if(CMAKE_HOST_UNIX)
  enable_testing()
  add_test(NAME release.zip
           COMMAND ${CMAKE_SOURCE_DIR}/tests/release/zip ${CMAKE_BINARY_DIR})
  if(TORNQUIL_32BIT)
    add_test(NAME pe.headers
             COMMAND ${CMAKE_SOURCE_DIR}/tests/pe/headers ${CMAKE_OBJDUMP}
                     $<TARGET_FILE:tornquil>)
    add_test(NAME release.same_bytes
             COMMAND ${CMAKE_SOURCE_DIR}/tests/release/same_bytes
                     ${CMAKE_SOURCE_DIR} $<TARGET_FILE:tornquil>
                     ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER}
                     ${CMAKE_OBJDUMP})
    set_tests_properties(release.same_bytes PROPERTIES TIMEOUT 600)
  endif()
endif()

include(tests/e2e/e2e.cmake)
