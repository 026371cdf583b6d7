# SPDX-License-Identifier: MIT
# Installed as a Linux desktop expects, and packaged for Debian (cpack -G DEB): the programs
# with their language files, SYSTEM folder and driver in lib/kemo and links in bin; the desktop
# entry, metainfo and icons under the desktop's application id; man pages, the bash completion
# and the udev rule that lets the logged-in user open the recorder.
include(GNUInstallDirs)

set(KEMO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kemo)
install(TARGETS KEMO kemoctl kemo-usb-rig RUNTIME DESTINATION ${KEMO_INSTALL_DIR})
file(GLOB KEMO_LANGUAGE_FILES ${CMAKE_SOURCE_DIR}/lang/KEMO_*)
install(FILES ${KEMO_LANGUAGE_FILES} DESTINATION ${KEMO_INSTALL_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/SYSTEM DESTINATION ${KEMO_INSTALL_DIR})
install(FILES ${KEMO_DRIVER_DIR}/kestrel.so ${KEMO_DRIVER_DIR}/kestrel.inf
        DESTINATION ${KEMO_INSTALL_DIR}/drivers)

# Relative links, made here and installed as links, so they hold under any prefix.
file(RELATIVE_PATH KEMO_BIN_TO_INSTALL_DIR /${CMAKE_INSTALL_BINDIR} /${KEMO_INSTALL_DIR})
set(KEMO_LINK_DIR ${CMAKE_BINARY_DIR}/bin-links)
file(MAKE_DIRECTORY ${KEMO_LINK_DIR})
foreach(program KEMO kemoctl kemo-usb-rig)
    file(CREATE_LINK ${KEMO_BIN_TO_INSTALL_DIR}/${program} ${KEMO_LINK_DIR}/${program} SYMBOLIC)
    install(FILES ${KEMO_LINK_DIR}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

set(KEMO_RESOURCES ${CMAKE_SOURCE_DIR}/resources)
install(FILES ${KEMO_RESOURCES}/${KEMO_APPLICATION_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KEMO_RESOURCES}/${KEMO_APPLICATION_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KEMO_RESOURCES}/icons/${KEMO_APPLICATION_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${KEMO_RESOURCES}/icons/hicolor/${size}x${size}/${KEMO_APPLICATION_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# Man pages go compressed, as Debian wants them; gzip -n leaves out the name and time, so the
# same page always gives the same bytes.
find_program(KEMO_GZIP gzip REQUIRED)
set(KEMO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(KEMO_MAN_PAGE_NAMES KEMO.1 kemoctl.1 kemo-usb-rig.1)
set(KEMO_MAN_PAGES)
foreach(page IN LISTS KEMO_MAN_PAGE_NAMES)
    add_custom_command(OUTPUT ${KEMO_MAN_DIR}/${page}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${KEMO_RESOURCES}/man/${page} ${KEMO_MAN_DIR}/${page}
        COMMAND ${KEMO_GZIP} -9nf ${KEMO_MAN_DIR}/${page}
        DEPENDS ${KEMO_RESOURCES}/man/${page}
        COMMENT "Compressing the man page ${page}"
        VERBATIM)
    list(APPEND KEMO_MAN_PAGES ${KEMO_MAN_DIR}/${page}.gz)
endforeach()
add_custom_target(kemo_man_pages ALL DEPENDS ${KEMO_MAN_PAGES})
install(FILES ${KEMO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KEMO_RESOURCES}/completion/kemoctl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kemo)

# The udev rule goes where udev itself says its rules live.
find_package(PkgConfig REQUIRED)
pkg_get_variable(KEMO_UDEV_DIR udev udevdir)
if(NOT KEMO_UDEV_DIR)
    set(KEMO_UDEV_DIR /usr/lib/udev)
    message(STATUS "udev.pc not found; the udev rule goes to ${KEMO_UDEV_DIR}/rules.d")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/Driver/sys/70-kemo-recorder.rules
        DESTINATION ${KEMO_UDEV_DIR}/rules.d)
# The import on plug-in: installed, never enabled by the package.
install(FILES ${KEMO_RESOURCES}/systemd/kemo-import.service DESTINATION lib/systemd/user)

set(CPACK_PACKAGE_NAME kemo)
set(CPACK_PACKAGE_VENDOR "The KEMO developers")
set(CPACK_PACKAGE_CONTACT "The KEMO developers <kemo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file manager for the KEMO portable recorder over USB")
set(CPACK_PACKAGE_DESCRIPTION
    "KEMO moves files and folders between the PC and the KEMO recorder's system storage and\
 SD card, and maintains the recorder. kemoctl does the same from the command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The udev folder is absolute; the package holds it at that place.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the toolbar's SVG pictures through a plugin, which no library dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
# umockdev's preload lets kemo-usb-rig plug the emulated recorder into a USB port.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, umockdev")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
