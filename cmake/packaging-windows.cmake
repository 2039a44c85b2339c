# Install rules and the ZIP of a Windows build.
#
#   cmake --install <build> --prefix <dir>   gives <dir>/circad2ipc.exe, README.md, LICENSE.txt,
#                                            circad2ipc.html (the manual page) and examples/board.pcb
#   cd <build> && cpack                      gives circad2ipc-<version>-win64.zip, the same files
#                                            in a folder circad2ipc-<version>-win64 to put on PATH
#
# One flat folder, as Windows users unzip and use it; the text files keep
# their names' extensions so that a double click opens them.
install(TARGETS circad2ipc RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/examples/board.pcb DESTINATION examples)

# The manual page as one HTML file with its own style sheet, which a browser
# shows where there is no man.
find_program(CIRCAD2IPC_MANDOC mandoc)
if(CIRCAD2IPC_MANDOC)
  set(_circad2ipc_page ${PROJECT_SOURCE_DIR}/docs/circad2ipc.1)
  set(_circad2ipc_html ${PROJECT_BINARY_DIR}/circad2ipc.html)
  add_custom_command(
    OUTPUT ${_circad2ipc_html}
    COMMAND sh -c "\"$1\" -T html \"$2\" > \"$3.new\" && mv \"$3.new\" \"$3\""
            sh ${CIRCAD2IPC_MANDOC} ${_circad2ipc_page} ${_circad2ipc_html}
    DEPENDS ${_circad2ipc_page}
    COMMENT "Writing the manual page as HTML"
    VERBATIM)
  add_custom_target(circad2ipc_html ALL DEPENDS ${_circad2ipc_html})
  install(FILES ${_circad2ipc_html} DESTINATION .)
else()
  message(STATUS "mandoc not found: the ZIP holds no circad2ipc.html (apt-get install mandoc)")
endif()

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME circad2ipc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The circad2ipc developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert CirCAD PCB data files into IPC-D-356A test netlists")
set(CPACK_PACKAGE_FILE_NAME circad2ipc-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
