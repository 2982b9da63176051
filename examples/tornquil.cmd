@echo off
rem Runs tornquil.exe and stops when it fails. A batch file waits for it;
rem "2>" sends a failure's report to a file rather than a message box,
rem which would wait for somebody to click it. Any status but 0 stops it:
rem a crash ends with a negative one, which "if errorlevel 1" lets by.
tornquil.exe 2> "%TEMP%\tornquil.err"
if not "%ERRORLEVEL%"=="0" (
  type "%TEMP%\tornquil.err"
  exit /b 1
)
echo tornquil.exe has left its line on the clipboard
