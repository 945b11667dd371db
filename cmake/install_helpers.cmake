# Libraries go where Debian's packages put them under /usr
# (lib/x86_64-linux-gnu), under any prefix, so that an installation into a
# prefix of one's own is laid out as the packages are. A build directory
# configured before this choice holds GNUInstallDirs' "lib", replaced once;
# a directory given later stays.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT VORLO_LIBDIR_CHOSEN)
  if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR CMAKE_INSTALL_LIBDIR STREQUAL "lib")
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)" FORCE)
  endif()
  set(VORLO_LIBDIR_CHOSEN ON CACHE INTERNAL "CMAKE_INSTALL_LIBDIR has been chosen")
endif()
include(GNUInstallDirs)

# vorlo_install_gzipped(SOURCE NAME DESTINATION [COMPONENT C]): installs SOURCE as NAME.gz,
# compressed at build time, the form Debian wants for manual pages and
# changelogs (and that man reads). -n leaves out the time stamp, so the same
# source always gives the same bytes.
function(vorlo_install_gzipped source name destination)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
  endif()
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination} COMPONENT ${ARG_COMPONENT})
endfunction()
