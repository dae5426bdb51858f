# Where an installed Corva puts its files (/usr/bin, the desktop menu, the icon theme, manual
# pages, shell completion, the CMake package, JSON Schemas); the Debian packages are made from
# exactly these rules, debian/*.install sharing the files out between them.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CORVA_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(CORVA_ICON_DIR ${PROJECT_SOURCE_DIR}/ui/icons)
# The changelog and copyright are the Debian packages' own, kept where debhelper reads them.
set(CORVA_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/debian)

# Debian wants manual pages and the changelog compressed, without a time stamp in the header.
function(corva_gzip_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(corva_compressed)
set(corva_manual_pages)
if(CORVA_BUILD_CLI)
  list(APPEND corva_manual_pages corva-cli.1)
endif()
if(CORVA_BUILD_UI)
  list(APPEND corva_manual_pages corva.1)
endif()
foreach(page IN LISTS corva_manual_pages)
  corva_gzip_file(${CORVA_DATA_DIR}/${page} ${PROJECT_BINARY_DIR}/data/${page}.gz)
  list(APPEND corva_compressed ${PROJECT_BINARY_DIR}/data/${page}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/data/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
corva_gzip_file(${CORVA_DEBIAN_DIR}/changelog ${PROJECT_BINARY_DIR}/data/changelog.gz)
list(APPEND corva_compressed ${PROJECT_BINARY_DIR}/data/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/data)
add_custom_target(corva_install_data ALL DEPENDS ${corva_compressed})

install(FILES ${PROJECT_BINARY_DIR}/data/changelog.gz ${CORVA_DEBIAN_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(CORVA_BUILD_CLI)
  install(TARGETS corva-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CORVA_DATA_DIR}/corva-cli.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME corva-cli)
  include(${CMAKE_CURRENT_LIST_DIR}/CMakePackage.cmake)
  # The JSON Schemas of what corva-cli prints, writes and reads.
  install(DIRECTORY ${CORVA_DATA_DIR}/schemas/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corva/schemas
          FILES_MATCHING PATTERN "*.schema.json")
endif()

if(CORVA_BUILD_UI)
  install(TARGETS corva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CORVA_DATA_DIR}/corva.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CORVA_DATA_DIR}/org.example.corva.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 256)
    install(FILES ${CORVA_ICON_DIR}/corva-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME corva.png)
  endforeach()
  install(FILES ${CORVA_ICON_DIR}/corva.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
