include(GNUInstallDirs)

# vorlo_install_gzipped(SOURCE NAME DESTINATION): installs SOURCE as NAME.gz,
# compressed at build time, the form Debian wants for manual pages and
# changelogs (and that man reads). -n leaves out the time stamp, so the same
# source always gives the same bytes.
function(vorlo_install_gzipped source name destination)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()
