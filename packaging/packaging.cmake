# Installation and the Debian package: the two programs, their manual pages, the desktop
# entry with its icon and AppStream metainfo, and the documentation. `cmake --install` puts
# them under any prefix; scripts/package.sh packs them with CPack into a .deb.
include(GNUInstallDirs)

set(LUMO_MAINTAINER "The Lumo developers <maintainers@lumo.invalid>" CACHE STRING
    "Name and address of the package maintainer, for the .deb and its changelog")

# The date in the manual pages, the metainfo release and the changelog: the day of the build,
# or SOURCE_DATE_EPOCH when that is set (scripts/package.sh sets it to the last commit), so
# that a package is reproducible.
string(TIMESTAMP LUMO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP LUMO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(LUMO_PACKAGING_SOURCE ${CMAKE_SOURCE_DIR}/packaging)
set(LUMO_PACKAGING_BINARY ${CMAKE_BINARY_DIR}/packaging)
configure_file(${LUMO_PACKAGING_SOURCE}/lumo.metainfo.xml.in ${LUMO_PACKAGING_BINARY}/lumo.metainfo.xml @ONLY)

# Manual pages and the changelog are installed compressed, as Debian keeps them.
set(LUMO_COMPRESSED_FILES)
foreach(name lumo.6 lumo-headless.6 changelog)
  configure_file(${LUMO_PACKAGING_SOURCE}/${name}.in ${LUMO_PACKAGING_BINARY}/${name} @ONLY)
  add_custom_command(
    OUTPUT ${LUMO_PACKAGING_BINARY}/${name}.gz
    COMMAND gzip -9 --no-name --force --keep ${LUMO_PACKAGING_BINARY}/${name}
    DEPENDS ${LUMO_PACKAGING_BINARY}/${name}
    COMMENT "Compressing ${name}")
  list(APPEND LUMO_COMPRESSED_FILES ${LUMO_PACKAGING_BINARY}/${name}.gz)
endforeach()
add_custom_target(lumo_packaging ALL DEPENDS ${LUMO_COMPRESSED_FILES})

if(TARGET lumo)
  install(TARGETS lumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS lumo-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LUMO_PACKAGING_BINARY}/lumo.6.gz ${LUMO_PACKAGING_BINARY}/lumo-headless.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The demo cartridge, which the game picker offers while no game has been played.
if(TARGET demo_cartridge)
  install(FILES ${CMAKE_BINARY_DIR}/demo.gb DESTINATION ${CMAKE_INSTALL_DATADIR}/lumo)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LUMO.TXT ${CMAKE_SOURCE_DIR}/README.md ${LUMO_PACKAGING_SOURCE}/copyright
              ${LUMO_PACKAGING_BINARY}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${LUMO_PACKAGING_SOURCE}/lumo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LUMO_PACKAGING_SOURCE}/lumo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${LUMO_PACKAGING_SOURCE}/lumo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${LUMO_PACKAGING_BINARY}/lumo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The install tests: every file in place under a scratch prefix and the installed programs
# running; the desktop entry and metainfo accepted by their validators; the manual pages
# rendered without a warning. A check whose tool is not installed reports itself skipped.
set(LUMO_INSTALL_TEST ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh)
foreach(part files desktop manual)
  add_test(NAME install_${part}
    COMMAND ${CMAKE_COMMAND} -E env CMAKE_COMMAND=${CMAKE_COMMAND} bash ${LUMO_INSTALL_TEST} ${part} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
            ${CMAKE_BINARY_DIR}/demo.gb $<TARGET_EXISTS:lumo>)
  set_tests_properties(install_${part} PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endforeach()

# The Debian package (scripts/package.sh): its run-time dependencies are worked out from the
# libraries the installed programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumo)
set(CPACK_PACKAGE_VENDOR "The Lumo developers")
set(CPACK_PACKAGE_CONTACT ${LUMO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Game Boy emulator")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumo emulates the original monochrome Game Boy. It runs the console's
processor instruction by instruction with its timer, screen timing and
interrupts, and shows the picture full screen or in a window, scaled and held
to the console's real speed. Keyboard and joysticks drive the buttons;
battery RAM, hiscores and save states are kept in per-game files, and
screenshots can be taken at any time.
.
The package also holds lumo-headless, which runs a cartridge without a window
for scripted tests: keys from a script, the final picture, the link-port
output and the sound written to files.")
# Debian files emulators under otherosfs, with their programs in /usr/bin (the games section
# would ask for /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
