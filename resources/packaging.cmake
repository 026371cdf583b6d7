# SPDX-License-Identifier: MIT
# Installed as a Linux desktop expects, and packaged for Debian (cpack -G DEB), one package per
# install component: `kemo` (the default component, so a new install rule lands there unless it
# names another) holds the programs with their language files, SYSTEM folder and driver in
# lib/kemo and links in bin, the desktop entry, metainfo and icons, man pages, the bash
# completion and the udev rule; `kemo-usb-rig` holds the test rig, which alone needs umockdev.
include(GNUInstallDirs)

# Named once: the package's Maintainer field, the changelog's trailer and the copyright file.
set(KEMO_MAINTAINER "The KEMO developers <developers@kemo.org>")
set(KEMO_COPYRIGHT "2026 The KEMO developers")

set(KEMO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kemo)
install(TARGETS KEMO kemoctl kemo-mount RUNTIME DESTINATION ${KEMO_INSTALL_DIR})
install(TARGETS kemo-usb-rig RUNTIME DESTINATION ${KEMO_INSTALL_DIR} COMPONENT usbrig)
file(GLOB KEMO_LANGUAGE_FILES ${CMAKE_SOURCE_DIR}/lang/KEMO_*)
install(FILES ${KEMO_LANGUAGE_FILES} DESTINATION ${KEMO_INSTALL_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/SYSTEM DESTINATION ${KEMO_INSTALL_DIR})
# Installed as a target, so that it is stripped with the programs.
install(TARGETS kestrel LIBRARY DESTINATION ${KEMO_INSTALL_DIR}/drivers)
install(FILES ${KEMO_DRIVER_DIR}/kestrel.inf DESTINATION ${KEMO_INSTALL_DIR}/drivers)

# Relative links, made here and installed as links, so they hold under any prefix.
file(RELATIVE_PATH KEMO_BIN_TO_INSTALL_DIR /${CMAKE_INSTALL_BINDIR} /${KEMO_INSTALL_DIR})
set(KEMO_LINK_DIR ${CMAKE_BINARY_DIR}/bin-links)
file(MAKE_DIRECTORY ${KEMO_LINK_DIR})
foreach(program KEMO kemoctl kemo-mount kemo-usb-rig)
    file(CREATE_LINK ${KEMO_BIN_TO_INSTALL_DIR}/${program} ${KEMO_LINK_DIR}/${program} SYMBOLIC)
endforeach()
install(FILES ${KEMO_LINK_DIR}/KEMO ${KEMO_LINK_DIR}/kemoctl ${KEMO_LINK_DIR}/kemo-mount
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KEMO_LINK_DIR}/kemo-usb-rig DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT usbrig)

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

# Man pages and changelogs go compressed, as Debian wants them; gzip -n leaves out the name and
# time, so the same text always gives the same bytes.
find_program(KEMO_GZIP gzip REQUIRED)
set(KEMO_COMPRESSED)
function(kemo_compress source output)
    add_custom_command(OUTPUT ${output}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
        COMMAND ${KEMO_GZIP} -9nf ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${output}"
        VERBATIM)
    set(KEMO_COMPRESSED ${KEMO_COMPRESSED} ${output}.gz PARENT_SCOPE)
endfunction()

set(KEMO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(KEMO_MAN_PAGE_NAMES KEMO.1 kemoctl.1 kemo-mount.1 kemo-usb-rig.1)
foreach(page IN LISTS KEMO_MAN_PAGE_NAMES)
    kemo_compress(${KEMO_RESOURCES}/man/${page} ${KEMO_MAN_DIR}/${page})
endforeach()
install(FILES ${KEMO_MAN_DIR}/KEMO.1.gz ${KEMO_MAN_DIR}/kemoctl.1.gz ${KEMO_MAN_DIR}/kemo-mount.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KEMO_MAN_DIR}/kemo-usb-rig.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT usbrig)
install(FILES ${KEMO_RESOURCES}/completion/kemoctl ${KEMO_RESOURCES}/completion/kemo-mount
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Every package carries the machine-readable copyright file and the changelog in its doc folder.
set(KEMO_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE KEMO_LICENSE)
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" KEMO_LICENSE "${KEMO_LICENSE}")
string(STRIP "${KEMO_LICENSE}" KEMO_LICENSE)
string(REGEX REPLACE "\n\n" "\n.\n" KEMO_LICENSE "${KEMO_LICENSE}")
string(REPLACE "\n" "\n " KEMO_LICENSE_TEXT " ${KEMO_LICENSE}")
configure_file(${KEMO_RESOURCES}/debian/copyright.in ${KEMO_DEBIAN_DIR}/copyright @ONLY)
configure_file(${KEMO_RESOURCES}/debian/changelog.in ${KEMO_DEBIAN_DIR}/changelog.in @ONLY)
kemo_compress(${KEMO_DEBIAN_DIR}/changelog.in ${KEMO_DEBIAN_DIR}/changelog)
add_custom_target(kemo_compressed_files ALL DEPENDS ${KEMO_COMPRESSED})

# The udev rule goes below the prefix's lib/udev, which udev reads for /usr and /usr/local.
install(FILES ${CMAKE_SOURCE_DIR}/Driver/sys/70-kemo-recorder.rules DESTINATION lib/udev/rules.d)
# The import on plug-in: installed, never enabled by the package.
install(FILES ${KEMO_RESOURCES}/systemd/kemo-import.service DESTINATION lib/systemd/user)

set(CPACK_PACKAGE_NAME kemo)
set(CPACK_PACKAGE_VENDOR "The KEMO developers")
set(CPACK_PACKAGE_CONTACT ${KEMO_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE kemo)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Each package depends on the libraries its own programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_KEMO_PACKAGE_NAME kemo)
set(CPACK_COMPONENT_KEMO_DESCRIPTION "file manager for the KEMO portable recorder over USB
KEMO moves files and folders between the PC and the system storage and SD
card of the KEMO portable recorder, and maintains the recorder: it
initialises the SD card, reinstalls the system files and sends a new
firmware image. kemoctl does the same from the command line and scripts,
and kemo-mount shows the recorder as a folder to every program.

The package holds kestrel, the recorder's USB function driver, and the udev
rule that lets the logged-in user open the recorder.")
# Qt loads the toolbar's SVG pictures through a plugin, which no library dependency names.
set(CPACK_DEBIAN_KEMO_PACKAGE_DEPENDS libqt6svg6)
# Qt's own buttons and dialogs take the window's language from these.
# fusermount3, which kemo-mount mounts and unmounts through, is in fuse3; notify-send, through
# which the import on plug-in tells the desktop, is in libnotify-bin.
set(CPACK_DEBIAN_KEMO_PACKAGE_RECOMMENDS "qt6-translations-l10n, fuse3, libnotify-bin")
set(CPACK_DEBIAN_KEMO_PACKAGE_SUGGESTS kemo-usb-rig)

set(CPACK_DEBIAN_USBRIG_PACKAGE_NAME kemo-usb-rig)
set(CPACK_DEBIAN_USBRIG_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_USBRIG_DESCRIPTION "emulated KEMO recorder on a USB port
kemo-usb-rig plugs the emulated KEMO recorder into a USB port that only the
command it starts sees, through umockdev: KEMO and kemoctl then reach it
through the real libudev and libusb, as they reach a real recorder. On a
signal it pulls the cable and plugs the recorder in again.")
# umockdev's preload is what lets the rig plug the emulated recorder in.
set(CPACK_DEBIAN_USBRIG_PACKAGE_RECOMMENDS umockdev)

# Every component's package gets the copyright file and changelog in its own doc folder.
get_cmake_property(KEMO_COMPONENTS COMPONENTS)
foreach(component IN LISTS KEMO_COMPONENTS)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    if(NOT package)
        message(FATAL_ERROR "install component ${component} has no package name")
    endif()
    install(FILES ${KEMO_DEBIAN_DIR}/copyright ${KEMO_DEBIAN_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
