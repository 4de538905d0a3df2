# miaohui_host_config(<target> [HOST_A v] ... [GROUP_LINK_HOST v])
# Makes an object library that defines the host slots declared in config/host_slots.h. Slots
# not named take the cache values. Every executable that uses the request code or the links
# links exactly one: the program "miaohui_config", tests their own with other values.
set(MIAOHUI_HOST_SLOT_NAMES HOST_A HOST_B HOST_C HOST_D HOST_E HOST_F HOST_G CHAT_LINK_HOST GROUP_LINK_HOST)

function(miaohui_host_config target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "${MIAOHUI_HOST_SLOT_NAMES}" "")
  foreach(slot IN LISTS MIAOHUI_HOST_SLOT_NAMES)
    if(DEFINED ARG_${slot})
      set(value "${ARG_${slot}}")
    else()
      set(value "${${slot}}")
    endif()
    if(NOT value MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
      message(FATAL_ERROR "${slot}: \"${value}\" is not a host name with an optional :port")
    endif()
    set(SLOT_${slot} "${value}")
  endforeach()
  set(source "${CMAKE_BINARY_DIR}/host-slots/${target}.cpp")
  configure_file("${PROJECT_SOURCE_DIR}/src/core/config/host_slots.cpp.in" "${source}" @ONLY)
  add_library(${target} OBJECT "${source}")
  target_link_libraries(${target} PRIVATE miaohui_common)
endfunction()
