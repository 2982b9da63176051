# cmake -D OUT=file -D CXX=compiler -D LINKER=ld -D RC=windres
#       -D PACKAGES=a,b -P buildinfo.cmake
# Writes what made the release, so that its bytes can be made again: the
# compiler, the linker (binutils), the resource compiler, CMake, the system
# and, where it is Debian, the versions of the packages that hold them.
# CRLF line ends, for the Windows users who read it.
cmake_minimum_required(VERSION 3.25)

function(first_line variable)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_QUIET)
  string(REGEX REPLACE "\n.*" "" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

first_line(compiler "${CXX}" --version)
first_line(linker "${LINKER}" --version)
first_line(resources "${RC}" --version)
# The system's own name for itself (os-release's PRETTY_NAME, where
# there is one).
cmake_host_system_information(RESULT system QUERY DISTRIB_PRETTY_NAME)
if(NOT system)
  set(system "${CMAKE_HOST_SYSTEM_NAME}")
endif()
if(EXISTS /etc/debian_version)
  file(READ /etc/debian_version debian)
  string(STRIP "${debian}" debian)
  string(APPEND system " (Debian ${debian})")
endif()

set(lines
    "tornquil.exe was built with:"
    "  compiler:           ${compiler}"
    "  linker (binutils):  ${linker}"
    "  resource compiler:  ${resources}"
    "  CMake:              ${CMAKE_VERSION}"
    "  system:             ${system}")
string(REPLACE "," ";" PACKAGES "${PACKAGES}")
find_program(dpkg_query dpkg-query)
if(dpkg_query)
  list(APPEND lines "  Debian packages:")
  foreach(package IN LISTS PACKAGES)
    execute_process(COMMAND ${dpkg_query} -W "-f=\${Package} \${Version}"
                            ${package}
                    OUTPUT_VARIABLE version ERROR_QUIET)
    if(version)
      list(APPEND lines "    ${version}")
    endif()
  endforeach()
endif()
list(APPEND lines ""
     "The same sources with the same tools give the same bytes, and other"
     "versions of the tools another, equally working image.")
list(JOIN lines "\r\n" text)
file(WRITE "${OUT}" "${text}\r\n")
