# What the installation carries besides the programs and the library, and
# the Debian packages that `cpack -G DEB` makes of it in the build directory,
# one a component: vorlo (the programs, component "programs"), libvorlo0 (the
# shared library, "library") and libvorlo-dev (what building against it
# takes, "development") and python3-vorlo (the Python module, "python").
# The programs link the project's libraries
# statically, as before, so vorlo needs no libvorlo0 and a program's
# behaviour never changes with the installed library.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/song-format.md
              ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The examples, each with its modeline pointing at the installed schema by
# its absolute path, so that a copy of an example keeps its schema wherever
# it is saved. The path is the prefix's at install time (`cmake --install
# --prefix`, the package's /usr), so the copies are made then.
file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.yaml)
install(CODE "
  set(examples \"${examples}\")
  set(SCHEMA \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vorlo/song.schema.json\")
  foreach(SOURCE IN LISTS examples)
    get_filename_component(name \${SOURCE} NAME)
    set(OUTPUT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/examples/\${name}\")
    message(STATUS \"Installing: \${OUTPUT}\")
    include(${PROJECT_SOURCE_DIR}/cmake/rewrite_modeline.cmake)
  endforeach()")
vorlo_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog.Debian
                      ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides RENAME vorlo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

# Every package carries the copyright, the changelog and the overrides under
# its own name.
set(library_packages library libvorlo0 development libvorlo-dev)
if(VORLO_PYTHON)
  list(APPEND library_packages python python3-vorlo)
endif()
while(library_packages)
  list(POP_FRONT library_packages component package)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${PROJECT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides overrides)
  string(REGEX REPLACE "(^|\n)vorlo:" "\\1${package}:" overrides "${overrides}")
  if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/debian/${package}/lintian-overrides)
    file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/${package}/lintian-overrides own)
    string(APPEND overrides "${own}")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/lintian-overrides/${package} "${overrides}")
  install(FILES ${PROJECT_BINARY_DIR}/lintian-overrides/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endwhile()
install(FILES ${PROJECT_SOURCE_DIR}/docs/library.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libvorlo-dev
        COMPONENT development)

# The changelog's latest entry names the package's version; its Debian
# revision, after the hyphen, is the package's release.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^vorlo \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog must begin with an entry for ${PROJECT_VERSION}-N")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})

set(CPACK_PACKAGE_NAME vorlo)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
if(VORLO_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_PACKAGE_SOURCE vorlo)
set(CPACK_PACKAGE_CONTACT ${VORLO_PACKAGE_MAINTAINER})
# Each package's description begins with its synopsis line.
set(programs_description [[
render songs written in YAML into stereo WAV files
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

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vorlo)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "${programs_description}")

set(library_description [[
The vorlo library loads, checks and renders songs written as small YAML
files exactly as the vorlo and vorlo-check programs do: the same 16-bit
stereo samples, the same WAV bytes and the same diagnostics, with lines,
columns and suggestions. Its C API renders into memory, into a buffer of
the caller's, as a stream of blocks or into a WAV file, on several threads
at once, and reports every fault as a status.]])
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvorlo0)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "library rendering songs written in YAML into stereo sound\n${library_description}")
# The symbols file records the version each function came in; dpkg makes
# the dependencies of programs linked to the library from it. The linker
# cache follows through dpkg's ldconfig trigger, so the maintainer scripts
# that CPack would write to call ldconfig are replaced by ones that do nothing.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/libvorlo0/symbols ${PROJECT_SOURCE_DIR}/packaging/debian/libvorlo0/triggers
    ${PROJECT_SOURCE_DIR}/packaging/debian/libvorlo0/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/libvorlo0/postrm)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvorlo-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "library rendering songs written in YAML into stereo sound - development files\n${library_description}\n\nThis package holds the header, the static library, the pkg-config file,\nthe CMake package and the manual page.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
# vorlo.pc names the libraries a static link needs, whose .pc files pkg-config
# then reads even for a shared link.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libyaml-dev, libutf8proc-dev")
# Components depend on each other as their packages: libvorlo-dev on libvorlo0.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Python and numpy come from python/CMakeLists.txt; libvorlo0 of this very
# version from the component's dependency, since dpkg-shlibdeps, which finds
# the other libraries the module needs, sees no package of the library yet
# (it looks for it in the build's library directory).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib/api)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-vorlo)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${VORLO_PYTHON_DEPENDS}")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Python module rendering songs written in YAML into numpy arrays
${library_description}

This package holds the Python module vorlo: vorlo.render gives a song's
samples as a numpy array (shown as a player in a Jupyter notebook),
vorlo.check its diagnostics as objects, and vorlo.stream its samples block
by block.")
set(CPACK_COMPONENT_PYTHON_DEPENDS library)
include(CPack)
