# Installation: `cmake --install <build> --prefix P` gives P/lib (ccl50, Vostel and the other
# exported libraries, with their SONAMEs), P/include/vostel (the headers of every folder those
# libraries take headers from, by the folder layout of the source tree), P/bin (the tools) and
# P/lib/cmake/Vostel (the CMake package: imported targets Vostel::<name> and the helpers of
# VostelPackage.cmake, which then work exactly as in this tree).
#
# Included at the end of the top CMakeLists.txt, when every target is declared. Libraries and
# header folders are found from the targets themselves, so a new platform unit, a new package
# folder or a new exported library needs no edit here beyond the list below.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Libraries exported when the build has them (kormaq50 comes with the companion package;
# cclpaint draws pictures for the tools).
set(VOSTEL_EXPORTED_LIBRARIES ccl50 cclpaint cclsdl Vostel kormaq50)
set(VOSTEL_EXPORTED_TOOLS formconv mkres vostel-host)
set(VOSTEL_INCLUDE_DEST ${CMAKE_INSTALL_INCLUDEDIR}/vostel)
set(VOSTEL_CMAKE_DEST ${CMAKE_INSTALL_LIBDIR}/cmake/Vostel)
# Sample design packages: installed for the demo host, not exported.
set(VOSTEL_SAMPLES_DEST ${CMAKE_INSTALL_LIBDIR}/vostel/samples)

# The include folders a target hands its users, seen from the build tree and from the install
# tree; the headers of each folder are installed beside the library.
function(_vostel_export_includes target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    return()
  endif()
  set(result "")
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^\\$<")
      list(APPEND result "${dir}")
      continue()
    endif()
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE in_source)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE in_binary)
    if(in_binary)
      file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${dir})
    elseif(in_source)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    else()
      list(APPEND result "${dir}")
      continue()
    endif()
    list(APPEND result "$<BUILD_INTERFACE:${dir}>" "$<INSTALL_INTERFACE:${VOSTEL_INCLUDE_DEST}/${rel}>")
    # The folder's own headers; a subfolder that is an include folder itself is listed on its own.
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    install(FILES ${headers} DESTINATION ${VOSTEL_INCLUDE_DEST}/${rel} COMPONENT Development)
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${result}")
endfunction()

set(exported "")
foreach(lib IN LISTS VOSTEL_EXPORTED_LIBRARIES)
  if(TARGET ${lib})
    list(APPEND exported ${lib})
    _vostel_export_includes(${lib})
    # Installed beside each other: each finds the libraries it needs next to itself.
    # The same in the build tree, where they lie beside each other too (so the path is not
    # padded for a rewrite; see the tools below).
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON EXPORT_NAME ${lib})
  endif()
endforeach()
# Users of the platform compile as C++20, as the platform does.
target_compile_features(ccl50 PUBLIC cxx_std_20)

set(tools "")
file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
foreach(tool IN LISTS VOSTEL_EXPORTED_TOOLS)
  if(TARGET ${tool})
    list(APPEND tools ${tool})
    # One search path for the build tree (libraries beside the program) and the install (in
    # the library folder), used as it stands in both: a build path that the install rewrites is
    # padded for the longer one, and the padding's empty entries would have the loader look in
    # the current folder first.
    set_target_properties(${tool} PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/${bin_to_lib}" BUILD_WITH_INSTALL_RPATH ON)
  endif()
endforeach()

install(TARGETS ${exported} ${tools} EXPORT VostelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(EXPORT VostelTargets NAMESPACE Vostel:: DESTINATION ${VOSTEL_CMAKE_DEST} COMPONENT Development)

get_property(samples GLOBAL PROPERTY VOSTEL_SAMPLE_PACKAGES)
foreach(s IN LISTS samples)
  file(RELATIVE_PATH samples_to_lib /${VOSTEL_SAMPLES_DEST} /${CMAKE_INSTALL_LIBDIR})
  # As for the tools: one search path, unpadded, for the build tree and the install.
  set_target_properties(${s} PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/${samples_to_lib}" BUILD_WITH_INSTALL_RPATH ON)
endforeach()
if(TARGET vostel-host)
  file(RELATIVE_PATH lib_to_samples /${CMAKE_INSTALL_LIBDIR} /${VOSTEL_SAMPLES_DEST})
  target_compile_definitions(vostel-host PRIVATE VOSTEL_INSTALLED_LIB_DIR="${bin_to_lib}"
    VOSTEL_INSTALLED_SAMPLE_DIR="${lib_to_samples}")
endif()
if(samples)
  install(TARGETS ${samples} LIBRARY DESTINATION ${VOSTEL_SAMPLES_DEST} COMPONENT Runtime)
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VostelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/VostelConfig.cmake INSTALL_DESTINATION ${VOSTEL_CMAKE_DEST})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/VostelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/cmake/VostelConfig.cmake
  ${CMAKE_BINARY_DIR}/cmake/VostelConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/VostelPackage.cmake
  DESTINATION ${VOSTEL_CMAKE_DEST} COMPONENT Development)

# The same names inside the tree, so that VostelPackage.cmake and users' CMake code read alike
# in both places.
foreach(t IN LISTS exported)
  add_library(Vostel::${t} ALIAS ${t})
endforeach()
foreach(t IN LISTS tools)
  add_executable(Vostel::${t} ALIAS ${t})
endforeach()
