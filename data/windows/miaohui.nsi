; The Windows installer of 妙绘工坊: the program under Program Files, a Start-menu and a desktop
; shortcut, and an uninstaller registered with Windows. Made by scripts/package --windows:
;   makensis -DEXE=… -DLICENSE=… -DICON=… -DVERSION=… -DOUTFILE=… [-DSIGN=…] miaohui.nsi
; (scripts/lib/make-installer). SIGN names a program that signs the file it is given in place:
; the uninstaller is signed before it is packed, the installer once it is written.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"'
  !finalize '"${SIGN}" "%1"'
!endif

!define PRODUCT "妙绘工坊"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\miaohui"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The finish page's run box starts the program as the signed-in user, not with this installer's
; administrator token (which may be another account's, when someone else answered the UAC
; prompt): explorer.exe hands the start to the running shell, which is the user's own.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION start_as_signed_in_user
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; The 64-bit registry view and the shortcuts of every user: the program is installed for all.
Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function start_as_signed_in_user
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\miaohui.exe"'
FunctionEnd

; The program's windows are of the class MiaohuiWindow. While one is open the uninstaller asks
; for it to be closed first, or stops; run silently, it goes on, and what cannot be removed now
; is removed at the next restart.
Function un.onInit
  SetRegView 64
  SetShellVarContext all
  running:
  FindWindow $0 "MiaohuiWindow"
  StrCmp $0 0 done
  IfSilent done
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} 正在运行。请先关闭它，再点“重试”。" IDRETRY running
  Abort
  done:
FunctionEnd

Section "${PRODUCT}"
  SetOutPath "$INSTDIR"
  File "/oname=miaohui.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\miaohui.exe" "" "$INSTDIR\miaohui.exe" 0
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\miaohui.exe" "" "$INSTDIR\miaohui.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\miaohui.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "miaohui"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete /REBOOTOK "$INSTDIR\miaohui.exe"
  Delete /REBOOTOK "$INSTDIR\LICENSE.txt"
  Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  IfRebootFlag 0 +3
    DetailPrint "$INSTDIR 在使用中，重新启动后删除。"
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} 的部分文件正在使用中，将在重新启动电脑后删除：$\r$\n$INSTDIR" /SD IDOK
SectionEnd
