@echo off
rem vok for the command prompt. A program cannot change the directory of the
rem command prompt that started it, so vok-win32.exe (beside this file) writes
rem a go-script, vokgo.bat, and this wrapper runs it after the program.
rem The script lies in the program-file directory: VOKHOME, else HOME, else
rem the root of drive C:. An old script is removed first, so that a run that
rem writes none (-GN, an error) never repeats an earlier change of directory.
setlocal
set "vokgo=c:\vokgo.bat"
if defined HOME set "vokgo=%HOME%\vokgo.bat"
if defined VOKHOME set "vokgo=%VOKHOME%\vokgo.bat"
if exist "%vokgo%" del "%vokgo%"
"%~dp0vok-win32.exe" %*
set "vokstatus=%errorlevel%"
if not exist "%vokgo%" (endlocal & exit /b %vokstatus%)
rem The line is expanded before endlocal runs, so the script runs in the
rem caller's environment and its change of directory stays.
endlocal & call "%vokgo%" & exit /b %vokstatus%
