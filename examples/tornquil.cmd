@echo off
rem Runs tornquil.exe and stops when it fails. A batch file waits for it;
rem "2>" sends a failure's report to a file rather than a message box,
rem which would wait for somebody to click it.
tornquil.exe 2> "%TEMP%\tornquil.err"
if errorlevel 1 (
  type "%TEMP%\tornquil.err"
  exit /b 1
)
echo tornquil.exe has left its line on the clipboard
