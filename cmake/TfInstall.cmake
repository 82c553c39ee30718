# What `cmake --install` puts under the prefix:
#   bin/tagfile                              the command-line tool
#   libexec/tfserver/tfgenerate              the data set generator tagfile runs
#   lib/libtfplatform.so.0.1.0 (+ links)     the platform a host links
#   lib/tfserver/ovtagsrv.so, tfhostconfig.so  the modules a host loads
#   include/tfplatform, include/tfserver     the public headers
#   lib/cmake/tfserver/                      find_package(tfserver)
#   lib/pkgconfig/tfplatform.pc              pkg-config tfplatform
include(CMakePackageConfigHelpers)

set(TFS_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/tfserver)
set(TFS_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tfserver)

# libtfplatform.so needs nothing beside it.
set_target_properties(tfplatform PROPERTIES INSTALL_RPATH "")
install(TARGETS tfplatform tfplatform_headers
  EXPORT tfserverTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/tfplatform ${CMAKE_SOURCE_DIR}/include/tfserver
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The modules sit one folder below the libraries they link.
set_target_properties(ovtagsrv tfhostconfig PROPERTIES INSTALL_RPATH "$ORIGIN/..")
install(TARGETS ovtagsrv tfhostconfig LIBRARY DESTINATION ${TFS_INSTALL_MODULEDIR} COMPONENT runtime)

install(TARGETS tagfile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
file(RELATIVE_PATH tfs_libexec_to_lib /${TFS_INSTALL_LIBEXECDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(tfgenerate PROPERTIES INSTALL_RPATH "$ORIGIN/${tfs_libexec_to_lib}")
install(TARGETS tfgenerate RUNTIME DESTINATION ${TFS_INSTALL_LIBEXECDIR} COMPONENT runtime)

install(EXPORT tfserverTargets NAMESPACE tfserver:: DESTINATION ${TFS_INSTALL_CMAKEDIR} COMPONENT development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/tfserverConfig.cmake.in
  ${CMAKE_BINARY_DIR}/tfserverConfig.cmake
  INSTALL_DESTINATION ${TFS_INSTALL_CMAKEDIR}
  PATH_VARS TFS_INSTALL_MODULEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tfserverConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/tfserverConfig.cmake ${CMAKE_BINARY_DIR}/tfserverConfigVersion.cmake
  DESTINATION ${TFS_INSTALL_CMAKEDIR} COMPONENT development)

# pkg-config computes the paths from its own location, so the prefix may move.
file(RELATIVE_PATH tfs_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" tfs_pc_to_prefix "${tfs_pc_to_prefix}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/tfplatform.pc.in ${CMAKE_BINARY_DIR}/tfplatform.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tfplatform.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
