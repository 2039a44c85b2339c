# Install rules and the Debian package.
#
#   cmake --install <build> --prefix <dir>   gives <dir>/bin/circad2ipc and
#                                            <dir>/share/man/man1/circad2ipc.1.gz and
#                                            <dir>/share/bash-completion/completions/circad2ipc
#   cd <build> && cpack -G DEB               gives circad2ipc_<version>-1_<arch>.deb, which
#                                            also holds /usr/share/doc/circad2ipc/copyright,
#                                            changelog.Debian.gz, README.md and examples/board.pcb
#
# Windows builds instead make a ZIP: cmake/packaging-windows.cmake.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake)
  return()
endif()

include(GNUInstallDirs)

install(TARGETS circad2ipc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page, compressed as Debian policy asks: gzip -9n stores neither the
# name nor the time, so the same page always gives the same bytes.
set(CIRCAD2IPC_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/circad2ipc.1)
find_program(CIRCAD2IPC_GZIP gzip)
if(CIRCAD2IPC_GZIP)
  set(_circad2ipc_man_copy ${PROJECT_BINARY_DIR}/man/circad2ipc.1)
  add_custom_command(
    OUTPUT ${_circad2ipc_man_copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CIRCAD2IPC_MAN_PAGE} ${_circad2ipc_man_copy}
    COMMAND ${CIRCAD2IPC_GZIP} -9 -n -f ${_circad2ipc_man_copy}
    DEPENDS ${CIRCAD2IPC_MAN_PAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(circad2ipc_man_page ALL DEPENDS ${_circad2ipc_man_copy}.gz)
  install(FILES ${_circad2ipc_man_copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "gzip not found: the manual page is installed uncompressed")
  install(FILES ${CIRCAD2IPC_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Completion of the options and of board files in bash, found by bash-completion.
install(FILES ${PROJECT_SOURCE_DIR}/completions/circad2ipc.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME circad2ipc)

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

# The Debian package.
set(CIRCAD2IPC_MAINTAINER "The circad2ipc developers <maintainers@circad2ipc.org>"
    CACHE STRING "Maintainer of the Debian package, also at the foot of its changelog entry: Name <address>")
# The Debian revision: with it the package is not native, so its changelog is
# changelog.Debian.gz.
set(CIRCAD2IPC_DEB_REVISION 1)
set(CIRCAD2IPC_DEB_VERSION ${PROJECT_VERSION}-${CIRCAD2IPC_DEB_REVISION})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME circad2ipc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The circad2ipc developers")
set(CPACK_PACKAGE_CONTACT ${CIRCAD2IPC_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert CirCAD PCB data files into IPC-D-356A test netlists")
set(CPACK_PACKAGE_DESCRIPTION
    "circad2ipc reads one CirCAD data file of version 6 and file type PCB and
writes a bare-board test netlist in the IPC-D-356A format beside it, with one
through-hole or surface test record per pad, sorted by net, reference and pin,
for flying-probe and bed-of-nails testers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # circad2ipc_<version>-<revision>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CIRCAD2IPC_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CIRCAD2IPC_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Folders are 0755 whatever the umask of the one who runs cpack.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The architecture as dpkg names it; without dpkg, the usual names of the
# common processors (CPack's own guess would be i386).
find_program(CIRCAD2IPC_DPKG dpkg)
if(CIRCAD2IPC_DPKG)
  execute_process(COMMAND ${CIRCAD2IPC_DPKG} --print-architecture
                  OUTPUT_VARIABLE _circad2ipc_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _circad2ipc_arch_result)
endif()
if(NOT CIRCAD2IPC_DPKG OR NOT _circad2ipc_arch_result EQUAL 0 OR _circad2ipc_arch STREQUAL "")
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" _circad2ipc_arch)
  if(_circad2ipc_arch MATCHES "^(x86_64|amd64)$")
    set(_circad2ipc_arch amd64)
  elseif(_circad2ipc_arch MATCHES "^(aarch64|arm64)$")
    set(_circad2ipc_arch arm64)
  elseif(_circad2ipc_arch MATCHES "^i[3-6]86$")
    set(_circad2ipc_arch i386)
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${_circad2ipc_arch})

# Depends: computed from the program's shared libraries by dpkg-shlibdeps (package
# dpkg-dev), which CPack runs on the files that file(1) calls dynamically linked.
# Without those two tools the field names the packages of the libraries that a
# g++ program links, after their sonames, without versions.
find_program(CIRCAD2IPC_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(CIRCAD2IPC_FILE file)
if(CIRCAD2IPC_DPKG_SHLIBDEPS AND CIRCAD2IPC_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps (dpkg-dev) or file not found: "
                 "the Debian package's Depends is a fixed list without versions")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(_circad2ipc_depends libc6 libgcc-s1 libstdc++6)
  if(CIRCAD2IPC_SANITIZE)
    # A sanitizer build also needs the runtimes: libasan.so.8 comes in libasan8.
    foreach(_circad2ipc_runtime asan ubsan)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${_circad2ipc_runtime}.so
                      OUTPUT_VARIABLE _circad2ipc_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
      file(REAL_PATH "${_circad2ipc_lib}" _circad2ipc_lib)
      if(_circad2ipc_lib MATCHES "/lib(${_circad2ipc_runtime})\\.so\\.([0-9]+)")
        list(APPEND _circad2ipc_depends lib${CMAKE_MATCH_1}${CMAKE_MATCH_2})
      endif()
    endforeach()
  endif()
  list(JOIN _circad2ipc_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

# What Debian policy asks of every package: the copyright in the machine-readable
# format, with the licence taken from LICENSE, and changelog.Debian.gz; and the
# lintian override of a package that is not uploaded to Debian. cpack copies
# this tree, usr/ and all, into the package's root; cmake --install leaves it out.
set(_circad2ipc_deb_tree ${PROJECT_BINARY_DIR}/debian-root)
set(_circad2ipc_deb_usr ${_circad2ipc_deb_tree}${CPACK_PACKAGING_INSTALL_PREFIX})
set(_circad2ipc_deb_doc ${_circad2ipc_deb_usr}/${CMAKE_INSTALL_DOCDIR})
file(REMOVE_RECURSE ${_circad2ipc_deb_tree})

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _circad2ipc_license)
if(NOT _circad2ipc_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) <year> <holders>' followed by the licence")
endif()
set(CIRCAD2IPC_COPYRIGHT ${CMAKE_MATCH_1})
# A field's text goes on lines that start with a space, an empty line as " .".
string(STRIP "${CMAKE_MATCH_2}" _circad2ipc_license)
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" _circad2ipc_license "${_circad2ipc_license}")
string(REPLACE "\n" "\n " CIRCAD2IPC_LICENSE_TEXT " ${_circad2ipc_license}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-copyright.in ${_circad2ipc_deb_doc}/copyright
               @ONLY)

# The changelog's date honours SOURCE_DATE_EPOCH, for a package of the same bytes.
string(TIMESTAMP CIRCAD2IPC_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.in ${PROJECT_BINARY_DIR}/debian-changelog
               @ONLY)
if(CIRCAD2IPC_GZIP)
  execute_process(COMMAND ${CIRCAD2IPC_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/debian-changelog
                  OUTPUT_FILE ${_circad2ipc_deb_doc}/changelog.Debian.gz
                  RESULT_VARIABLE _circad2ipc_gzip_result)
endif()
if(NOT CIRCAD2IPC_GZIP OR NOT _circad2ipc_gzip_result EQUAL 0)
  message(STATUS "gzip not found or failed: the Debian package has no changelog.Debian.gz")
  file(REMOVE ${_circad2ipc_deb_doc}/changelog.Debian.gz)
endif()

# First steps from the package alone: the README, uncompressed so that it reads
# without zcat, and the example board it converts.
configure_file(${PROJECT_SOURCE_DIR}/README.md ${_circad2ipc_deb_doc}/README.md COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/examples/board.pcb ${_circad2ipc_deb_doc}/examples/board.pcb COPYONLY)

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-lintian-overrides
               ${_circad2ipc_deb_usr}/${CMAKE_INSTALL_DATADIR}/lintian/overrides/circad2ipc
               COPYONLY)
# cpack copies the modes as they are, usr/ included: make them the usual ones
# whatever the umask.
file(CHMOD_RECURSE ${_circad2ipc_deb_tree}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALLED_DIRECTORIES ${_circad2ipc_deb_tree} /)

include(CPack)
