# The Debian package (cpack -G DEB in a build configured with CMAKE_INSTALL_PREFIX=/usr);
# scripts/package-deb.sh makes it.
set(CORVA_PACKAGE_MAINTAINER "Corva developers <corva@example.org>" CACHE STRING "Maintainer field of the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CORVA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Library dependencies come from the binaries; the Qt platform plugins are loaded at run time, so
# nothing links to them, and without them the window cannot start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The Ming face has the metrics the dialog was drawn for; the Noto faces are the fallback.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "merge firmware binaries into one flash image
Corva merges up to eight separately built firmware binaries (boot loaders,
application image, boot animation, ROM, update image, fastboot file) into the
one flash image of a QRX417K display controller: each file at an aligned
offset, every gap filled with 0xFF, plus the header, file table, SYSINFO
records, loader headers and CRC-32 checksums the chosen chip platform expects.

The package holds the desktop window (corva) and corva-cli, which runs the
same merge from a terminal or a CI job, writing the same bytes, and checks
the records and checksums of an existing image.")

include(CPack)
