# cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" -P check_imports.cmake
# A program of the Windows build is one static .exe: it may import Windows' own DLLs only, never
# a compiler runtime (libstdc++, libgcc, libwinpthread) or a library DLL (zlib1, libpng).
cmake_policy(SET CMP0057 NEW)  # IN_LIST
set(system_dlls
  kernel32 user32 gdi32 shell32 advapi32 comctl32 comdlg32 ole32 oleaut32 shlwapi uxtheme
  wininet ws2_32 msvcrt ucrtbase msimg32 winmm version imm32 bcrypt crypt32 secur32 ntdll oleacc)
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${program} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
  foreach(entry IN LISTS names)
    string(REGEX REPLACE "^DLL Name: (.+)\\.[dD][lL][lL]$" "\\1" dll "${entry}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-")
      message(FATAL_ERROR "${program} imports ${dll}.dll, which Windows does not have")
    endif()
  endforeach()
  message(STATUS "${program}: ${names}")
endforeach()
