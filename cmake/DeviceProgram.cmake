# Device programs: a program's sources, compiled against the device API headers, linked with the
# client library and the start-up code, with its compiled resource script linked in as the
# module's resources (section "device_resources").
#
#   add_device_program(TARGET target FILE Name.exe [RC script.rc] [DESTINATION folder]
#                      [STARTUP library] [SHARED_CXX_RUNTIME] SOURCES ...)
#
# STARTUP names the start-up code, which brings its client library: device_startup unless a test
# builds a program with a client library of its own. A program has the C++ runtime linked in
# (cmake/CxxRuntime.cmake) unless SHARED_CXX_RUNTIME says that it links a shared C++ library.
#
# Device code is compiled as the device SDK's projects compile it: with the version mark
# _WIN32_WCE (Windows CE 5.2, Windows Mobile 6) and UNDER_CE defined on the command line, which
# the code may test. Host code (tests, the server, the tools) never sees them.
#
#   device_code(target)
find_program(LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)

function(device_code TARGET)
  target_compile_definitions(${TARGET} PRIVATE _WIN32_WCE=0x502 UNDER_CE)
endfunction()

function(device_resources TARGET RC_FILE OUT_VAR)
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.res)
  if(RC_FILE)
    get_filename_component(rc_path ${RC_FILE} ABSOLUTE)
    get_filename_component(rc_dir ${rc_path} DIRECTORY)
    add_custom_command(
      OUTPUT ${resources}
      COMMAND ${LLVM_RC} /nologo /I ${rc_dir} /I ${PROJECT_SOURCE_DIR}/platform/include /FO ${resources}
              -- ${rc_path}
      DEPENDS ${rc_path} ${ARGN}
      COMMENT "Compiling resources ${RC_FILE}"
      VERBATIM)
  else()
    file(CONFIGURE OUTPUT ${resources} CONTENT "")
  endif()
  set(assembly ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_resources.S)
  # file(CONFIGURE) writes only when the text changes, so that configuring again rebuilds nothing.
  string(CONCAT assembly_text
    "    .section device_resources,\"a\"\n"
    "    .balign 16\n"
    "    .globl device_module_resources_begin\n"
    "    .hidden device_module_resources_begin\n"
    "device_module_resources_begin:\n"
    "    .incbin \"${resources}\"\n"
    "    .globl device_module_resources_end\n"
    "    .hidden device_module_resources_end\n"
    "device_module_resources_end:\n"
    "    .byte 0\n"
    "    .section .note.GNU-stack,\"\",@progbits\n")
  file(CONFIGURE OUTPUT ${assembly} CONTENT "${assembly_text}" @ONLY)
  set_source_files_properties(${assembly} PROPERTIES OBJECT_DEPENDS ${resources})
  set(${OUT_VAR} ${assembly} PARENT_SCOPE)
endfunction()

function(add_device_program)
  cmake_parse_arguments(PROGRAM "SHARED_CXX_RUNTIME" "TARGET;FILE;RC;DESTINATION;STARTUP"
    "SOURCES;RC_DEPENDS" ${ARGN})
  if(NOT PROGRAM_STARTUP)
    set(PROGRAM_STARTUP device_startup)
  endif()
  device_resources(${PROGRAM_TARGET} "${PROGRAM_RC}" assembly ${PROGRAM_RC_DEPENDS})
  add_executable(${PROGRAM_TARGET} ${PROGRAM_SOURCES} ${assembly})
  get_filename_component(stem ${PROGRAM_FILE} NAME_WE)
  get_filename_component(suffix ${PROGRAM_FILE} LAST_EXT)
  if(NOT PROGRAM_DESTINATION)
    set(PROGRAM_DESTINATION ${TAPDOCK_PACKAGE_DIR})
  endif()
  set_target_properties(${PROGRAM_TARGET} PROPERTIES
    OUTPUT_NAME ${stem} SUFFIX ${suffix}
    RUNTIME_OUTPUT_DIRECTORY ${PROGRAM_DESTINATION})
  device_code(${PROGRAM_TARGET})
  if(NOT PROGRAM_SHARED_CXX_RUNTIME)
    static_cxx_runtime(${PROGRAM_TARGET})
  endif()
  target_link_libraries(${PROGRAM_TARGET} PRIVATE ${PROGRAM_STARTUP})
endfunction()

# Device libraries: a shared library built as the device programs are, with its resources, that
# a device program loads with LoadLibraryW. It exports only the functions its export list (a
# module-definition file, as the device's linker reads it) names, by name and by the ordinals it
# gives them, plus its entry point DllMain and where its resources are, which the loader looks up. Like a program, it has the C++ runtime
# linked in, and keeps it to itself.
#
#   add_device_library(TARGET target FILE Name.dll DEF exports.def [RC script.rc] [DESTINATION folder]
#                      SOURCES ...)
function(add_device_library)
  cmake_parse_arguments(LIBRARY "" "TARGET;FILE;RC;DEF;DESTINATION" "SOURCES;RC_DEPENDS" ${ARGN})
  device_resources(${LIBRARY_TARGET} "${LIBRARY_RC}" assembly ${LIBRARY_RC_DEPENDS})
  add_library(${LIBRARY_TARGET} SHARED ${LIBRARY_SOURCES} ${assembly})
  get_filename_component(stem ${LIBRARY_FILE} NAME_WE)
  get_filename_component(suffix ${LIBRARY_FILE} LAST_EXT)
  if(NOT LIBRARY_DESTINATION)
    set(LIBRARY_DESTINATION ${TAPDOCK_PACKAGE_DIR})
  endif()
  # The export list's names, one a line after EXPORTS, become the linker's version script.
  get_filename_component(def_path ${LIBRARY_DEF} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_path})
  file(STRINGS ${def_path} def_lines)
  # A name's ordinal ("Name @3") goes into device_library_export_name, which GetProcAddressW asks
  # for the name an ordinal stands for.
  set(exports "DllMain;device_library_resources;device_library_export_name")
  set(ordinal_cases "")
  set(in_exports FALSE)
  foreach(line IN LISTS def_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
      set(name ${CMAKE_MATCH_1})
      list(APPEND exports ${name})
      if(line MATCHES "@[ \t]*([0-9]+)")
        string(APPEND ordinal_cases "        case ${CMAKE_MATCH_1}:\n            return \"${name}\";\n")
      endif()
    endif()
  endforeach()
  set(export_names ${CMAKE_CURRENT_BINARY_DIR}/${LIBRARY_TARGET}_export_names.cpp)
  file(CONFIGURE OUTPUT ${export_names} CONTENT "// The names ${LIBRARY_DEF} gives its ordinals.
extern \"C\" __attribute__((visibility(\"default\"))) const char*
device_library_export_name(unsigned ordinal) {
    switch (ordinal) {
${ordinal_cases}        default:
            return nullptr;
    }
}
")
  target_sources(${LIBRARY_TARGET} PRIVATE ${export_names})
  list(JOIN exports "; " global_names)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${LIBRARY_TARGET}.exports)
  file(CONFIGURE OUTPUT ${version_script} CONTENT "{ global: ${global_names}; local: *; };\n")
  set_target_properties(${LIBRARY_TARGET} PROPERTIES
    PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${LIBRARY_DESTINATION}
    LINK_DEPENDS ${version_script})
  target_link_options(${LIBRARY_TARGET} PRIVATE -Wl,--version-script=${version_script})
  device_code(${LIBRARY_TARGET})
  static_cxx_runtime(${LIBRARY_TARGET})
  target_link_libraries(${LIBRARY_TARGET} PRIVATE device_library_startup coredll)
endfunction()
