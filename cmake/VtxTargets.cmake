# Helpers that give every target of ours the same warnings and keep the core free of Qt.

set_property(GLOBAL PROPERTY VTX_CORE_TARGETS "")

function(vtx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 at -O3 reports std::string and std::vector copies inside the standard library as
  # overlapping or out of bounds (known false positives, GCC bugs 105329, 106199, 107852).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-array-bounds)
  endif()
endfunction()

# A toolkit-free library: C++20 and POSIX, libcurl, net-snmp; never Qt.
function(vtx_core_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  vtx_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY VTX_CORE_TARGETS ${target})
endfunction()

# A library of windows and other Qt-side code.
function(vtx_qt_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  vtx_warnings(${target})
endfunction()

# A program that must stay toolkit-free (the command-line program).
function(vtx_core_executable target)
  add_executable(${target} ${ARGN})
  vtx_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY VTX_CORE_TARGETS ${target})
endfunction()

function(_vtx_collect_links target out_var)
  set(seen ${${out_var}})
  if(target IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${target})
  if(TARGET ${target})
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(lib AND NOT lib MATCHES "-NOTFOUND$")
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        _vtx_collect_links(${lib} seen)
      endif()
    endforeach()
  endif()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# Refuses the configuration when a core target reaches Qt through any link, direct or not.
function(vtx_check_core_targets_free_of_qt)
  get_property(core GLOBAL PROPERTY VTX_CORE_TARGETS)
  foreach(target IN LISTS core)
    set(reached "")
    _vtx_collect_links(${target} reached)
    foreach(lib IN LISTS reached)
      if(lib MATCHES "^Qt[0-9]*::|[Qq]t6|[Qq]t5")
        message(FATAL_ERROR "Core target '${target}' links '${lib}': core code must stay free of Qt.")
      endif()
    endforeach()
  endforeach()
endfunction()
