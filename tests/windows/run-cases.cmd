@echo off
rem run-cases.cmd --disposable-machine BUILD RESULTS
rem Runs every end-to-end case of BUILD\e2e.exe (as "e2e.exe --list" names
rem them) on this Windows, and writes to RESULTS\results.txt one line per
rem case, passed, skipped with the reason (what the case needs and this
rem Windows lacks) or failed with all that the case said, then a closing line
rem "N passed, N failed, N skipped"; each case's output is kept as
rem RESULTS\CASE.log. Exit status 1 when a case failed.
rem The cases overwrite the reader's registry values and the clipboard,
rem write to C:\tornquil e2e and put nothing back: they run only where the
rem command line declares the machine disposable (Windows Sandbox, a CI
rem runner, a virtual machine to be reset); that is never inferred.
setlocal EnableExtensions EnableDelayedExpansion
if not "%~1"=="--disposable-machine" goto refuse
if "%~3"=="" goto refuse
set "build=%~2"
set "results=%~3"
if not exist "%build%\e2e.exe" (
  echo run-cases: there is no %build%\e2e.exe
  exit /b 2
)
if not exist "%results%" mkdir "%results%"
set "out=%results%\results.txt"
type nul > "%out%"
set /a passed=0, failed=0, skipped=0
for /f "usebackq tokens=1" %%c in (`"%build%\e2e.exe" --list`) do (
  "%build%\e2e.exe" --disposable-machine %%c > "%results%\%%c.log" 2>&1
  set status=!errorlevel!
  if !status! equ 0 (
    set /a passed+=1
    echo %%c: passed>> "%out%"
  ) else if !status! equ 77 (
    set /a skipped+=1
    type "%results%\%%c.log">> "%out%"
  ) else (
    set /a failed+=1
    echo %%c: failed, exit status !status!:>> "%out%"
    type "%results%\%%c.log">> "%out%"
  )
)
echo !passed! passed, !failed! failed, !skipped! skipped>> "%out%"
type "%out%"
if !failed! gtr 0 exit /b 1
exit /b 0

:refuse
echo run-cases: the end-to-end cases overwrite this machine's registry values
echo for Acrobat Reader and its clipboard, write to C:\tornquil e2e and put
echo nothing back. Run them only on a machine that may be thrown away
echo (Windows Sandbox, a CI runner, a virtual machine to be reset), as
echo   run-cases.cmd --disposable-machine BUILD RESULTS
exit /b 2
