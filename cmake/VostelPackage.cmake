# Helpers for building design packages: a shared library with its module record (unit table,
# required packages, export table) and its .res/.dcr files embedded.
#
#   add_design_package(<name>
#       [UNITS unit.cpp ...]           units of the package, in unit-table order; a unit's name is
#                                      its file name without the extension (MYUNIT.cpp -> MYUNIT);
#                                      each unit source is compiled with CCL_UNIT_NAME="<unit>",
#                                      and CCL_REGISTER_PROC / CCL_INITIALIZATION /
#                                      CCL_FINALIZATION that name another unit fail to compile
#       [SOURCES other.cpp ...]        further sources that are not units
#       [RESOURCES a.dcr b.res ...]    RES images to embed; their bitmaps are the module's resources
#       [REQUIRES other_package ...]   packages (targets) this one requires; started before it
#       [LINK lib ...]                 ordinary libraries (targets or names) the package links,
#                                      privately; target_link_libraries(<name> ...) works as well
#       [UNIT_TABLE <expr> UNIT_TABLE_HEADER <header>]
#                                      use an existing System::TUnitTable (an expression giving a
#                                      reference to it) in place of the units of UNITS
#       [RUN_ONLY])                    a run-time package rather than a design-only one
#
#   vostel_module_resources(<executable> RESOURCES a.res ...)
#                                      embeds resources in a program: they belong to module 0
#
#   vostel_form_resource(<out.res> NAME <RESNAME> FORM <form.dfm> [NO_CHECK])
#                                      compiles a form file (text or binary) at build time into a
#                                      RES file holding it as the RCDATA resource RESNAME (upper
#                                      case), ready for RESOURCES; read it with ReadComponentRes.
#                                      The form is first read against the classes it names: an
#                                      unknown class or property fails the build with
#                                      FILE:LINE:COLUMN: MESSAGE. Classes that the platform does
#                                      not know are looked for, when the RES file is one of a
#                                      package's RESOURCES, after that package links, by a step
#                                      that loads it into the host (target <package>_forms).
#                                      NO_CHECK: convert only (a form meant to be broken)

# Inside the source tree the targets are ccl50, formconv, ...; a project that found the installed
# package sees them as Vostel::ccl50, Vostel::formconv, ... (VostelConfig.cmake includes this file
# after the imported targets).
if(TARGET Vostel::ccl50 AND NOT TARGET ccl50)
  set_property(GLOBAL PROPERTY VOSTEL_TARGET_PREFIX "Vostel::")
else()
  set_property(GLOBAL PROPERTY VOSTEL_TARGET_PREFIX "")
endif()

# The target of one of ours (ccl50, formconv, Vostel, ...), or `name` itself for a target of the
# caller's project.
function(_vostel_target out name)
  get_property(prefix GLOBAL PROPERTY VOSTEL_TARGET_PREFIX)
  if(prefix AND TARGET ${prefix}${name} AND NOT TARGET ${name})
    set(${out} ${prefix}${name} PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

function(_vostel_module_stub out name)
  cmake_parse_arguments(M "" "UNIT_TABLE;UNIT_TABLE_HEADER;FLAGS" "UNITS;RESOURCES;REQUIRES" ${ARGN})

  set(includes "")
  set(decls "")
  set(objects "")
  set(table "")
  if(M_UNIT_TABLE)
    set(includes "#include \"${M_UNIT_TABLE_HEADER}\"\n")
    set(units_ref "&${M_UNIT_TABLE}")
  else()
    foreach(file ${M_UNITS})
      get_filename_component(unit ${file} NAME_WLE)
      if(NOT unit MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "add_design_package(${name}): unit name '${unit}' (${file}) is not an identifier")
      endif()
      string(APPEND decls
        "__attribute__((weak, visibility(\"hidden\"))) void cclUnitInitialization_${unit}();\n"
        "__attribute__((weak, visibility(\"hidden\"))) void cclUnitFinalization_${unit}();\n")
      string(APPEND objects
        "    static System::TUnit unit_${unit}(\"${unit}\", &cclUnitInitialization_${unit}, &cclUnitFinalization_${unit});\n")
      list(APPEND table "&unit_${unit}")
    endforeach()
    list(JOIN table ", " table)
    string(APPEND objects "    static System::TUnitTable units{${table}};\n")
    set(units_ref "&units")
  endif()

  set(requires "")
  foreach(r ${M_REQUIRES})
    string(APPEND requires "\"${r}\", ")
  endforeach()

  set(images "")
  set(images_list "")
  set(i 0)
  foreach(res ${M_RESOURCES})
    if(res MATCHES "[\"\\\\]")
      message(FATAL_ERROR "add_design_package(${name}): resource path '${res}' holds a quote or backslash")
    endif()
    string(APPEND images
      "asm(R\"cclres(\n"
      "    .pushsection .rodata.cclres,\"a\",@progbits\n"
      "    .balign 16\n"
      "    .globl cclres_${i}_begin\n    .hidden cclres_${i}_begin\n"
      "    .globl cclres_${i}_end\n    .hidden cclres_${i}_end\n"
      "cclres_${i}_begin:\n"
      "    .incbin \"${res}\"\n"
      "cclres_${i}_end:\n"
      "    .popsection\n"
      ")cclres\");\n"
      "extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t cclres_${i}_begin[];\n"
      "extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t cclres_${i}_end[];\n")
    string(APPEND images_list
      "{cclres_${i}_begin, static_cast<std::size_t>(cclres_${i}_end - cclres_${i}_begin)}, ")
    math(EXPR i "${i} + 1")
  endforeach()
  if(NOT units_ref)
    set(units_ref "nullptr")
  endif()

  file(CONFIGURE OUTPUT ${out} @ONLY CONTENT [=[
// Generated by the build for module @name@: its module record and its load entry.
#include <cstddef>
#include <cstdint>

#include "Modules.h"
@includes@
@decls@
@images@
System::TModuleRecord& cclThisModule() {
@objects@    static System::TModuleRecord record = [] {
        System::TModuleRecord r;
        r.Name = "@name@";
        r.Units = @units_ref@;
        r.Requires = {@requires@};
        r.Resources = {@images_list@};
        r.Flags = @M_FLAGS@;
        return r;
    }();
    return record;
}

namespace {
// Registers the record while the library is being opened and forgets it when it is closed.
struct LoadEntry {
    LoadEntry() { System::RegisterModule(cclThisModule()); }
    ~LoadEntry() { System::UnregisterModule(cclThisModule()); }
    LoadEntry(const LoadEntry&) = delete;
    LoadEntry& operator=(const LoadEntry&) = delete;
} loadEntry;
}  // namespace
]=])
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${M_RESOURCES}")
endfunction()

function(_vostel_absolute_paths out)
  set(result "")
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND result ${abs})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(add_design_package name)
  cmake_parse_arguments(P "RUN_ONLY" "UNIT_TABLE;UNIT_TABLE_HEADER" "UNITS;SOURCES;RESOURCES;REQUIRES;LINK" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_design_package(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
  endif()
  if(P_UNIT_TABLE AND P_UNITS)
    message(FATAL_ERROR "add_design_package(${name}): give UNITS or UNIT_TABLE, not both")
  endif()
  _vostel_absolute_paths(resources ${P_RESOURCES})
  _vostel_package_forms(${name} ${resources})
  if(P_RUN_ONLY)
    set(flags "System::pfRunOnly | System::pfPackageModule")
  else()
    set(flags "System::pfDesignOnly | System::pfPackageModule")
  endif()
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_module.cpp)
  _vostel_module_stub(${stub} ${name}
    UNITS ${P_UNITS} UNIT_TABLE ${P_UNIT_TABLE} UNIT_TABLE_HEADER ${P_UNIT_TABLE_HEADER}
    RESOURCES ${resources} REQUIRES ccl50 ${P_REQUIRES} FLAGS "${flags}")
  add_library(${name} SHARED ${P_UNITS} ${P_SOURCES} ${stub})
  # Each unit source knows its own name, so that the unit macros can check the name they are given.
  foreach(file ${P_UNITS})
    get_filename_component(unit ${file} NAME_WLE)
    set_property(SOURCE ${file} TARGET_DIRECTORY ${name} APPEND PROPERTY COMPILE_DEFINITIONS "CCL_UNIT_NAME=\"${unit}\"")
  endforeach()
  _vostel_target(ccl50 ccl50)
  set(required "")
  foreach(r ${P_REQUIRES})
    _vostel_target(t ${r})
    list(APPEND required ${t})
  endforeach()
  target_link_libraries(${name} PUBLIC ${ccl50} ${required})
  if(P_LINK)
    target_link_libraries(${name} PRIVATE ${P_LINK})
  endif()
  # A required package stays a dependency of the library even when no symbol of it is used, so
  # that opening the package opens the packages it requires.
  target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
  # Inline statics (the metaclass records) as ordinary weak symbols: unique symbols would pin
  # the library in memory, and UnloadPackage could never close it. (GCC's; Clang makes no
  # unique symbols and has no such option.)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

function(vostel_module_resources target)
  cmake_parse_arguments(P "" "" "RESOURCES" ${ARGN})
  _vostel_absolute_paths(resources ${P_RESOURCES})
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_module.cpp)
  _vostel_module_stub(${stub} ${target} RESOURCES ${resources} FLAGS "System::pfExeModule")
  target_sources(${target} PRIVATE ${stub})
  _vostel_target(ccl50 ccl50)
  target_link_libraries(${target} PRIVATE ${ccl50})
endfunction()

function(vostel_form_resource out)
  cmake_parse_arguments(F "NO_CHECK" "NAME;FORM" "" ${ARGN})
  if(NOT F_NAME OR NOT F_FORM)
    message(FATAL_ERROR "vostel_form_resource(${out}): NAME and FORM are required")
  endif()
  get_filename_component(form ${F_FORM} ABSOLUTE)
  get_filename_component(out ${out} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  string(TOUPPER ${F_NAME} resname)
  set_property(GLOBAL PROPERTY "VOSTEL_FORM_OF:${out}" "${form}")
  set_property(GLOBAL PROPERTY "VOSTEL_FORM_NO_CHECK:${out}" "${F_NO_CHECK}")
  # The commands are made when the folder has been read: by then add_design_package has said
  # whether a package carries the form (whose own classes only its loaded library knows).
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _vostel_form_commands [==[${out}]==] [==[${resname}]==] [==[${form}]==])")
endfunction()

function(_vostel_form_commands out resname form)
  get_property(package GLOBAL PROPERTY "VOSTEL_FORM_PACKAGE:${out}")
  get_property(no_check GLOBAL PROPERTY "VOSTEL_FORM_NO_CHECK:${out}")
  set(stream ${out}.${resname}.bin)
  _vostel_target(formconv formconv)
  _vostel_target(mkres mkres)
  set(check "")
  if(NOT no_check)
    # Classes the platform does not know are the package's: its own check looks for them.
    set(defer "")
    if(package)
      set(defer --defer-unknown)
    endif()
    set(check COMMAND $<TARGET_FILE:${formconv}> --check ${defer} ${form})
  endif()
  add_custom_command(OUTPUT ${out}
    ${check}
    COMMAND $<TARGET_FILE:${formconv}> --to-binary ${form} ${stream}
    COMMAND $<TARGET_FILE:${mkres}> ${out} --rcdata ${resname} ${stream}
    DEPENDS ${formconv} ${mkres} ${form}
    COMMENT "Form resource ${resname} from ${form}"
    VERBATIM)
endfunction()

# The forms among a package's resources (made by vostel_form_resource): marked as the package's,
# and read again once the package links, by the host with the package loaded.
function(_vostel_package_forms name)
  set(forms "")
  foreach(res ${ARGN})
    get_property(form GLOBAL PROPERTY "VOSTEL_FORM_OF:${res}")
    if(NOT form)
      continue()
    endif()
    set_property(GLOBAL PROPERTY "VOSTEL_FORM_PACKAGE:${res}" ${name})
    get_property(no_check GLOBAL PROPERTY "VOSTEL_FORM_NO_CHECK:${res}")
    if(NOT no_check)
      list(APPEND forms ${form})
    endif()
  endforeach()
  if(forms)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==] CALL _vostel_package_form_check [==[${name}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${forms}]==])")
  endif()
endfunction()

# Made when the whole project has been read, so that the host program is known.
function(_vostel_package_form_check name dir forms)
  _vostel_target(host vostel-host)
  if(NOT TARGET ${host})
    return()
  endif()
  set(args "")
  foreach(form ${forms})
    list(APPEND args --check-form ${form})
  endforeach()
  set(stamp ${dir}/${name}_forms.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND $<TARGET_FILE:${host}> ${args} $<TARGET_FILE:${name}>
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${name} ${host} ${forms}
    COMMENT "Reading the forms of ${name} against its classes"
    VERBATIM)
  add_custom_target(${name}_forms ALL DEPENDS ${stamp})
endfunction()
