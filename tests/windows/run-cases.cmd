@echo off
rem run-cases.cmd --disposable-machine [--require NEED]... BUILD RESULTS
rem Runs every end-to-end case of BUILD\e2e.exe (as "e2e.exe --list" names
rem them) on this Windows, and writes to RESULTS\results.txt one line per
rem case, passed, skipped with the reason (what the case needs and this
rem Windows lacks), failed with all that the case said, or failed, timed
rem out (e2e.exe ends a case that runs too long), then a closing line
rem "N passed, N failed, N skipped"; each case's output is kept as
rem RESULTS\CASE.log, which Windows ran them (as "ver" says it) as
rem RESULTS\windows.txt, and what fsutil answered as RESULTS\8dot3name.log.
rem A case that needs a NEED named with --require (as short_names; each
rem --require names one) and is skipped fails instead: on a machine that
rem should give it, a skip would hide the case. Exit status 1 when a case
rem failed, when the list cannot be made, is empty or names a case twice,
rem or when the results do not match it one for one. Each run starts afresh: what
rem an earlier run left in RESULTS (results.txt, cases.txt and the .log
rem files) goes first.
rem What it changes, and puts nothing back: 8.3 names are turned on for C:,
rem lastingly, and the machine-wide setting made "per volume" (fsutil
rem 8dot3name set 2, then set C: 0); the reader's registry values, per
rem user and machine-wide (HKLM\SOFTWARE\Classes), and SOFTWARE\tornquil
rem e2e; the clipboard; files in C:\tornquil e2e and C:\AcroRd32.exe. So it runs only where
rem the command line declares the machine disposable (Windows Sandbox, a CI
rem runner, a virtual machine to be reset), which is never inferred, and
rem only as an administrator (elevated, where UAC is on), which it checks
rem before it changes anything.
rem Folder names may hold blanks, "&", "(", ")" and "!": they are read with
rem delayed expansion off and used in quotes only, and each case is run
rem from a subroutine rather than inside a block.
setlocal EnableExtensions DisableDelayedExpansion
if not "%~1"=="--disposable-machine" goto refuse
shift
set "required= "
:option
if not "%~1"=="--require" goto options_done
if "%~2"=="" goto refuse
set "required=%required%%~2 "
shift
shift
goto option
:options_done
if "%~2"=="" goto refuse
set "build=%~1"
set "results=%~2"
if not exist "%build%\e2e.exe" goto no_program
rem fsutil, which the run needs, answers only an administrator: asked of
rem the system drive, it tells whether this prompt is one.
fsutil dirty query %SystemDrive% > nul 2>&1
if errorlevel 1 goto not_elevated
if not exist "%results%\" mkdir "%results%"
del /q "%results%\*.log" "%results%\cases.txt" "%results%\results.txt" "%results%\running.txt" 2> nul
set "out=%results%\results.txt"
type nul > "%out%"

rem The case that checks shortening needs 8.3 names on C:, where the cases
rem make their folders; hosted runners and the Sandbox come without them.
rem A volume's own setting counts only while the machine-wide one is 2
rem ("per volume"), so that one is set first, whatever the machine had,
rem then C:'s own, and the machine-wide one stays 2. Whether it took is for
rem that case to find (it says "skipped" where not); what fsutil answered
rem is kept beside the results, and its status decides nothing.
fsutil 8dot3name set 2 > "%results%\8dot3name.log" 2>&1
fsutil 8dot3name set C: 0 >> "%results%\8dot3name.log" 2>&1
fsutil 8dot3name query C: >> "%results%\8dot3name.log" 2>&1
ver > "%results%\windows.txt"

"%build%\e2e.exe" --list > "%results%\cases.txt" 2> "%results%\list.log"
set status=%errorlevel%
if not "%status%"=="0" goto no_list
set /a listed=0, passed=0, failed=0, skipped=0
for /f "usebackq tokens=1" %%c in ("%results%\cases.txt") do set /a listed+=1
if "%listed%"=="0" goto no_list
rem Each case's log is claimed before any case runs: a name that finds its
rem log claimed is in the list twice, and one of its rows would never run.
set "twice="
for /f "usebackq tokens=1" %%c in ("%results%\cases.txt") do call :claim %%c
if defined twice goto named_twice
for /f "usebackq tokens=1,3" %%c in ("%results%\cases.txt") do call :run_case %%c %%d
del /q "%results%\running.txt"
set /a ran=passed+failed+skipped
echo %passed% passed, %failed% failed, %skipped% skipped>> "%out%"
type "%out%"
if not "%ran%"=="%listed%" goto mismatch
if not "%failed%"=="0" exit /b 1
exit /b 0

:claim
if exist "%results%\%~1.log" set "twice=%~1"
type nul > "%results%\%~1.log"
goto :eof

:run_case
set "case=%~1"
set "needs=%~2"
rem Named while it runs: a job ended part way (its time limit, a cancel)
rem leaves it here for the summary.
echo %case%> "%results%\running.txt"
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
if "%needs%"=="" goto case_skipped_allowed
set "rest="
call set "rest=%%required: %needs% =%%"
if not "%rest%"=="%required%" goto case_skipped_required
:case_skipped_allowed
set /a skipped+=1
type "%results%\%case%.log" >> "%out%"
goto :eof
:case_skipped_required
set /a failed+=1
echo %case%: failed, skipped though --require %needs% asks for it:>> "%out%"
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

:named_twice
echo run-cases: the list names %twice% twice: one of its rows would never run>> "%out%"
type "%out%"
exit /b 1

:mismatch
echo run-cases: %ran% results for %listed% cases>> "%out%"
echo run-cases: %ran% results for %listed% cases
exit /b 1

:not_elevated
echo run-cases: this prompt is not an administrator's (fsutil refused to
echo answer), and nothing has been changed. The cases turn on 8.3 names with
echo fsutil and write machine-wide registry values: run it from an elevated
echo prompt ("Run as administrator"), on a machine that may be thrown away.
exit /b 2

:refuse
echo run-cases: the end-to-end cases change this machine and put nothing
echo back: they turn on 8.3 names for C:, lastingly (fsutil 8dot3name
echo set 2, then set C: 0); overwrite the registry values for Acrobat Reader,
echo per user and machine-wide, and write HKLM\SOFTWARE\tornquil e2e;
echo overwrite the clipboard; and write C:\tornquil e2e and C:\AcroRd32.exe.
echo Run them only on a machine that may be thrown away (Windows Sandbox, a
echo CI runner, a virtual machine to be reset), as an administrator:
echo   run-cases.cmd --disposable-machine [--require NEED]... BUILD RESULTS
exit /b 2
