# What the installation carries besides the programs, and the Debian package
# that `cpack -G DEB` makes of it in the build directory.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/song-format.md
              ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The examples, each with its modeline pointing at the installed schema by a
# path relative to the example, which holds wherever the prefix is.
file(RELATIVE_PATH schema_from_examples ${CMAKE_INSTALL_FULL_DOCDIR}/examples
     ${CMAKE_INSTALL_FULL_DATADIR}/vorlo/song.schema.json)
file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.yaml)
set(installed_examples)
foreach(example ${examples})
  get_filename_component(name ${example} NAME)
  set(copy ${PROJECT_BINARY_DIR}/installed-examples/${name})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${example} -DOUTPUT=${copy} -DSCHEMA=${schema_from_examples}
            -P ${PROJECT_SOURCE_DIR}/cmake/rewrite_modeline.cmake
    DEPENDS ${example} ${PROJECT_SOURCE_DIR}/cmake/rewrite_modeline.cmake VERBATIM)
  list(APPEND installed_examples ${copy})
endforeach()
add_custom_target(installed_examples ALL DEPENDS ${installed_examples})
install(FILES ${installed_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
vorlo_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog.Debian
                      ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides RENAME vorlo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

# The changelog's latest entry names the package's version; its Debian
# revision, after the hyphen, is the package's release.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^vorlo \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog must begin with an entry for ${PROJECT_VERSION}-N")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})

set(CPACK_PACKAGE_NAME vorlo)
set(CPACK_PACKAGE_CONTACT ${VORLO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "render songs written in YAML into stereo WAV files")
set(CPACK_PACKAGE_DESCRIPTION [[
vorlo turns a song written as a small YAML file (a name, a tempo, a length
in bars and tracks of note patterns on sine, square, saw and triangle
waveforms) into one normalised 16-bit stereo WAV file, with a timestamped
log on standard error.

It is meant for tunes, test tones, jingles and sketches of ideas made from
the command line, a script or a build: the same song always gives the same
file, every fault in a song file is reported with its line, and rendering
takes a fraction of a second for a song of several minutes.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
