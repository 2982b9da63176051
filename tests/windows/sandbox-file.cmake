# cmake -D BUILD=FOLDER -D OUT=FILE -P sandbox-file.cmake (or include() it
# with both set): writes OUT, the Windows Sandbox file that runs the cases
# of the build folder BUILD, named as Windows names it, at logon. The
# folder's name goes into XML: "&", "<" and ">" are escaped there.
string(REPLACE "&" "&amp;" TORNQUIL_WSB_BUILD "${BUILD}")
string(REPLACE "<" "&lt;" TORNQUIL_WSB_BUILD "${TORNQUIL_WSB_BUILD}")
string(REPLACE ">" "&gt;" TORNQUIL_WSB_BUILD "${TORNQUIL_WSB_BUILD}")
set(TORNQUIL_WSB_RESULTS "${TORNQUIL_WSB_BUILD}\\sandbox-results")
configure_file(${CMAKE_CURRENT_LIST_DIR}/tornquil-e2e.wsb.in "${OUT}" @ONLY)
