# cmake -D CONFIG=BUILD/CPackConfig.cmake -P zip-name.cmake
# Prints the path of the zip that CPack makes from CONFIG, from CPack's own
# variables.
include(${CONFIG})
execute_process(COMMAND ${CMAKE_COMMAND} -E echo
                "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")
