# What `cmake --install` puts in place.
#
# The default component, "library": the shared library, the public headers,
# the CMake package (find_package(ZemSnapMng)) and the pkg-config file
# (zemsnapmng.pc). A plain `cmake --install <build>` installs it and nothing
# else.
#
# The programs zemsnap and zemsnap-viewer read DXF through dxflib and are bound
# by its GPL; they go in the component "programs", installed only when asked:
#   cmake --install <build> --component programs
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZEMSNAP_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZemSnapMng)

install(TARGETS ZemSnapMng EXPORT ZemSnapMngTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
install(EXPORT ZemSnapMngTargets
  NAMESPACE ZemSnapMng::
  DESTINATION ${ZEMSNAP_PACKAGE_DIR}
  COMPONENT library)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZemSnapMngConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZemSnapMngConfig.cmake
  INSTALL_DESTINATION ${ZEMSNAP_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZemSnapMngConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/ZemSnapMngConfig.cmake
  ${PROJECT_BINARY_DIR}/ZemSnapMngConfigVersion.cmake
  DESTINATION ${ZEMSNAP_PACKAGE_DIR}
  COMPONENT library)

# The pkg-config file finds the prefix from its own folder, as the CMake
# package does, so that it stays right when the prefix is given at install
# time (cmake --install <build> --prefix DIR).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZEMSNAP_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(ZEMSNAP_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH ZEMSNAP_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" ZEMSNAP_PC_UP "${ZEMSNAP_PC_UP}")
  set(ZEMSNAP_PC_PREFIX "\${pcfiledir}/${ZEMSNAP_PC_UP}")
  set(ZEMSNAP_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZEMSNAP_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZEMSNAP_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zemsnapmng.pc.in ${PROJECT_BINARY_DIR}/zemsnapmng.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zemsnapmng.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT library)
