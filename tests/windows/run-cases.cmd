@echo off
rem run-cases.cmd --disposable-machine BUILD RESULTS
rem Runs every end-to-end case of BUILD\e2e.exe (as "e2e.exe --list" names
rem them) on this Windows, and writes to RESULTS\results.txt one line per
rem case, passed, skipped with the reason (what the case needs and this
rem Windows lacks), failed with all that the case said, or failed, timed
rem out (e2e.exe ends a case that runs too long), then a closing line
rem "N passed, N failed, N skipped"; each case's output is kept as
rem RESULTS\CASE.log. Exit status 1 when a case failed, when the list
rem cannot be made or is empty, or when the results do not match it one
rem for one.
rem The cases overwrite the reader's registry values and the clipboard,
rem write to C:\tornquil e2e, turn on 8.3 names for drive C: and put nothing
rem back: they run only where the command line declares the machine
rem disposable (Windows Sandbox, a CI runner, a virtual machine to be
rem reset); that is never inferred.
rem Folder names may hold blanks, "&", "(", ")" and "!": they are read with
rem delayed expansion off and used in quotes only, and each case is run
rem from a subroutine rather than inside a block.
setlocal EnableExtensions DisableDelayedExpansion
if not "%~1"=="--disposable-machine" goto refuse
if "%~3"=="" goto refuse
set "build=%~2"
set "results=%~3"
if not exist "%build%\e2e.exe" goto no_program
if not exist "%results%\" mkdir "%results%"
set "out=%results%\results.txt"
type nul > "%out%"

rem The case that checks shortening needs 8.3 names, which hosted runners
rem and the Sandbox come without: on for every volume, and for C:, where the
rem cases make their folders. Whether it took is for that case to find (it
rem says "skipped" where not); the query is kept beside the results.
fsutil 8dot3name set 0 > "%results%\8dot3name.log" 2>&1
fsutil 8dot3name set C: 0 >> "%results%\8dot3name.log" 2>&1
fsutil 8dot3name query C: >> "%results%\8dot3name.log" 2>&1

"%build%\e2e.exe" --list > "%results%\cases.txt" 2> "%results%\list.log"
set status=%errorlevel%
if not "%status%"=="0" goto no_list
set /a listed=0, passed=0, failed=0, skipped=0
for /f "usebackq tokens=1" %%c in ("%results%\cases.txt") do set /a listed+=1
if "%listed%"=="0" goto no_list
for /f "usebackq tokens=1" %%c in ("%results%\cases.txt") do call :run_case %%c
set /a ran=passed+failed+skipped
echo %passed% passed, %failed% failed, %skipped% skipped>> "%out%"
type "%out%"
if not "%ran%"=="%listed%" goto mismatch
if not "%failed%"=="0" exit /b 1
exit /b 0

:run_case
set "case=%~1"
"%build%\e2e.exe" --disposable-machine %case% > "%results%\%case%.log" 2>&1
set status=%errorlevel%
if "%status%"=="0" goto case_passed
if "%status%"=="77" goto case_skipped
set /a failed+=1
if "%status%"=="124" goto case_timed_out
echo %case%: failed, exit status %status%:>> "%out%"
type "%results%\%case%.log" >> "%out%"
goto :eof
:case_timed_out
echo %case%: failed, timed out:>> "%out%"
type "%results%\%case%.log" >> "%out%"
goto :eof
:case_skipped
rem A skip says why, on its first line; one that does not is a fault.
set "said="
for /f "usebackq tokens=1,2" %%a in ("%results%\%case%.log") do if not defined said set "said=%%a %%b"
if not "%said%"=="%case%: skipped:" goto case_skipped_silently
set /a skipped+=1
type "%results%\%case%.log" >> "%out%"
goto :eof
:case_skipped_silently
set /a failed+=1
echo %case%: failed, exit status 77 without saying what it needs:>> "%out%"
type "%results%\%case%.log" >> "%out%"
goto :eof
:case_passed
set /a passed+=1
echo %case%: passed>> "%out%"
goto :eof

:no_program
echo run-cases: there is no e2e.exe in "%build%"
exit /b 2

:no_list
echo run-cases: e2e.exe --list named no case (exit status %status%):>> "%out%"
type "%results%\cases.txt" >> "%out%"
type "%results%\list.log" >> "%out%"
type "%out%"
exit /b 1

:mismatch
echo run-cases: %ran% results for %listed% cases>> "%out%"
echo run-cases: %ran% results for %listed% cases
exit /b 1

:refuse
echo run-cases: the end-to-end cases overwrite this machine's registry values
echo for Acrobat Reader and its clipboard, write to C:\tornquil e2e and put
echo nothing back. Run them only on a machine that may be thrown away
echo (Windows Sandbox, a CI runner, a virtual machine to be reset), as
echo   run-cases.cmd --disposable-machine BUILD RESULTS
exit /b 2
