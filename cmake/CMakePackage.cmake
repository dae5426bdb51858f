# The CMake package beside corva-cli, for firmware builds that make their image with
# find_package(Corva). It holds no binary, only the path from itself to corva-cli, which is the same
# on every architecture: it goes under the shared data folder, where find_package looks as well.
include(CMakePackageConfigHelpers)

set(CORVA_PACKAGE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/Corva)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/CorvaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/CorvaConfig.cmake
  INSTALL_DESTINATION ${CORVA_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
# A firmware build is made for another processor than the one corva-cli runs on, so the version
# check takes no pointer size; options are only added within a major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/CorvaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/package/CorvaConfig.cmake ${PROJECT_BINARY_DIR}/package/CorvaConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/package/CorvaAddImage.cmake
        DESTINATION ${CORVA_PACKAGE_DIR})
