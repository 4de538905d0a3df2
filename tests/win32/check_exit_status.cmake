# cmake -DRUNNER=... -DPROBE=... -DREPORT=... -P check_exit_status.cmake
# The fatal-error probe run through Wine as the build machine sees it: Windows' exit code -1
# arrives as status 255, after a message box that showed the report.
execute_process(COMMAND "${RUNNER}" "${PROBE}" "${REPORT}" "载入启动窗口失败" 0 RESULT_VARIABLE status)
if(NOT status EQUAL 255)
  message(FATAL_ERROR "exit status ${status}, expected 255")
endif()
file(READ "${REPORT}" shown)
file(REMOVE "${REPORT}")
if(NOT shown MATCHES "^错误\nerror icon\n运行时出错!")
  message(FATAL_ERROR "the message box showed: ${shown}")
endif()
