# Windows builds: the version resource that Explorer's Properties show (product,
# version, copyright and licence) and the application manifest (runs as the
# invoker, supported Windows versions, long paths), both linked into
# circad2ipc.exe through one resource script. Sets CIRCAD2IPC_WINDOWS_RESOURCE.
enable_language(RC)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _circad2ipc_license)
if(NOT _circad2ipc_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) <year> <holders>'")
endif()
set(CIRCAD2IPC_COPYRIGHT ${CMAKE_MATCH_1})

set(CIRCAD2IPC_MANIFEST ${PROJECT_BINARY_DIR}/windows/circad2ipc.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/circad2ipc.exe.manifest.in ${CIRCAD2IPC_MANIFEST} @ONLY)
set(CIRCAD2IPC_WINDOWS_RESOURCE ${PROJECT_BINARY_DIR}/windows/circad2ipc.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-version.rc.in ${CIRCAD2IPC_WINDOWS_RESOURCE} @ONLY)
# windres reads the manifest but tells CMake nothing of it.
set_source_files_properties(${CIRCAD2IPC_WINDOWS_RESOURCE} PROPERTIES OBJECT_DEPENDS ${CIRCAD2IPC_MANIFEST})
