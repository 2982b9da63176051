@echo off
rem What an administrator would write instead of tornquil.exe: the same
rem lookup with reg query and the short-name expansion of for, printed
rem rather than put on the clipboard.
setlocal
set "reader="
set "folder="
for /f "tokens=2,*" %%a in ('reg query "HKCU\Software\Adobe\Acrobat Reader\4.0\InstallPath" /ve 2^>nul') do if "%%a"=="REG_SZ" set "folder=%%b"
if defined folder if exist "%folder%\AcroRd32.exe" set "reader=%folder%\AcroRd32.exe"
if defined reader goto shorten
set "folder="
for /f "tokens=2,*" %%a in ('reg query "HKLM\SOFTWARE\Classes\Software\Adobe\AcrobatReader\InstallPath" /ve 2^>nul') do if "%%a"=="REG_SZ" set "folder=%%b"
if not defined folder goto done
if not "%folder:~-1%"=="\" set "folder=%folder%\"
if exist "%folder%AcroRd32.exe" set "reader=%folder%AcroRd32.exe"
if not defined reader goto done
:shorten
for %%f in ("%reader%") do set "reader=%%~sf"
:done
echo tornquil = %reader%
