# The exported CMake package of the model library: find_package(Tervano)
# in another project gives Tervano::model.
include(CMakePackageConfigHelpers)
set(TERVANO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tervano)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TervanoConfig.cmake.in
  ${CMAKE_BINARY_DIR}/TervanoConfig.cmake INSTALL_DESTINATION ${TERVANO_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/TervanoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(EXPORT TervanoTargets NAMESPACE Tervano:: DESTINATION ${TERVANO_PACKAGE_DIR}
        COMPONENT Development)
install(FILES ${CMAKE_BINARY_DIR}/TervanoConfig.cmake ${CMAKE_BINARY_DIR}/TervanoConfigVersion.cmake
        DESTINATION ${TERVANO_PACKAGE_DIR} COMPONENT Development)
