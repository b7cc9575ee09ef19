# What the Debian package installs, and how CPack makes it (scripts/package.sh runs this in a
# build folder of its own): the program in /usr/bin, the template databases and the reference
# data in /usr/share/valdor2tp, the menu entry, the icon and the notes on the shipped data.
# The program copies the templates into each user's data folder at its first start; nothing the
# package installs is ever written to, so removing the package leaves every user's data alone.
option(VALDOR_PACKAGE "Also render the icon's PNG sizes (needs rsvg-convert), as the package needs" OFF)

install(TARGETS valdor2tp RUNTIME DESTINATION bin)
install(FILES ${VALDOR_DB_DIR}/2TP_DATA.FDB ${VALDOR_DB_DIR}/2TP_SERVICE.FDB
        DESTINATION share/valdor2tp
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB VALDOR_SHIPPED_DATA ${CMAKE_SOURCE_DIR}/data/*.tsv)
install(FILES ${VALDOR_SHIPPED_DATA} ${CMAKE_SOURCE_DIR}/data/service_version.txt
        DESTINATION share/valdor2tp/data)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/valdor2tp.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/valdor2tp.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_SOURCE_DIR}/data/fkko.LICENSE.md
        DESTINATION share/doc/valdor2tp)
install(FILES ${CMAKE_SOURCE_DIR}/data/README.md DESTINATION share/doc/valdor2tp RENAME data-README.md)
install(FILES ${CMAKE_SOURCE_DIR}/src/ui/icons/LICENSE DESTINATION share/doc/valdor2tp RENAME icons-LICENSE)

if(VALDOR_PACKAGE)
  find_program(VALDOR_RSVG_CONVERT rsvg-convert REQUIRED)
  set(VALDOR_ICON_PNGS "")
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/valdor2tp.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${VALDOR_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_CURRENT_LIST_DIR}/valdor2tp.svg
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/valdor2tp.svg
      COMMENT "Drawing the ${size}-pixel icon")
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
    list(APPEND VALDOR_ICON_PNGS ${png})
  endforeach()
  # Debian's documentation folder holds the package's changelog, compressed without a time stamp.
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${changelog}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
    COMMENT "Compressing the package's changelog")
  install(FILES ${changelog} DESTINATION share/doc/valdor2tp)
  add_custom_target(package_files ALL DEPENDS ${VALDOR_ICON_PNGS} ${changelog})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valdor2tp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VENDOR "Valdor 2-ТП (отходы)")
set(CPACK_PACKAGE_CONTACT "Valdor 2-TP maintainers <maintainers@users.noreply.c-seed-46f6635f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "waste balance of organizations and the yearly report 2-TP (waste)")
# CPack puts the summary above this as the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Keeps organizations, reporting years, their requisites and objects, and\n\
the yearly and quarterly waste balance tables by the federal waste\n\
catalogue (FKKO), and writes the yearly report 2-ТП (отходы) as XML for\n\
the reporting portal. The data lives in embedded Firebird databases in\n\
each user's data folder (~/.local/share/Valdor2TP).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.invalid/valdor2tp")
# The libraries the program links are found by dpkg-shlibdeps. What it loads at run time it cannot
# see: Qt's Firebird driver, Firebird's embedded engine (the client library loads it for a local
# file), Qt's SVG plugins (the icons) and Qt's Russian texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-ibase, firebird3.0-server-core, libqt6svg6, qt6-translations-l10n")
# A font with Cyrillic letters, and the desktop's tools that open reports and folders.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES ON)
include(CPack)
