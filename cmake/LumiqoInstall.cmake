# Installing Lumiqo: the program folder (the program, the updater and its version
# file, the camera library with the stand-ins it links, the skin and the manual) is
# <prefix>/lib/lumiqo, which GetAppPath() resolves to through the links in
# <prefix>/bin. The skin and the manual are real folders and files there: the
# updater replaces them in place and follows no link out of the program folder. The
# desktop entry, the icons and the AppStream data go where desktops look for them,
# the udev rule for the cameras where udev does, the copyright, changelog and manual
# pages where Debian's tools look.
include(GNUInstallDirs)

set(LUMIQO_INSTALL_APPDIR lib/lumiqo)
set(LUMIQO_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/lumiqo)
set(LUMIQO_PACKAGE_SOURCE ${PROJECT_SOURCE_DIR}/res/package)
set(LUMIQO_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)

set(LUMIQO_SHIPPED_LIBRARIES LumiqoPlatform Oscura Mensoria Focalix Mosaika
                             SdkSimulation Sensilo Pendric ${SDK_DRIVER_LIBRARIES})
# Every shipped library names the C library it runs on, also the stand-ins that
# only forward to the simulation (the linker's --as-needed would drop it there).
foreach(lib IN LISTS LUMIQO_SHIPPED_LIBRARIES)
    target_link_libraries(${lib} PRIVATE "-Wl,--push-state,--no-as-needed,-lc,--pop-state")
endforeach()

install(TARGETS Lumiqo LumqUpdate ${LUMIQO_SHIPPED_LIBRARIES}
        RUNTIME DESTINATION ${LUMIQO_INSTALL_APPDIR}
        LIBRARY DESTINATION ${LUMIQO_INSTALL_APPDIR})

# The version, one number for the About box, the package, the AppStream data and
# the updater's version file (whose version_id is the number it compares).
math(EXPR LUMIQO_VERSION_ID "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
configure_file(${LUMIQO_PACKAGE_SOURCE}/version.ini.in ${LUMIQO_BIN_DIR}/version.ini @ONLY)
install(FILES ${LUMIQO_BIN_DIR}/version.ini DESTINATION ${LUMIQO_INSTALL_APPDIR})
configure_file(${PROJECT_SOURCE_DIR}/res/desktop/${LUMIQO_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${LUMIQO_APP_ID}.metainfo.xml @ONLY)

# Camera access: the cameras' vendors (from the USB id table) for the plugdev group.
set(LUMIQO_USB_IDS ${PROJECT_SOURCE_DIR}/sdk/include/sdk/UsbIds.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUMIQO_USB_IDS})
file(STRINGS ${LUMIQO_USB_IDS} vendor_lines REGEX "USB_VID_[A-Z0-9_]+ = 0x[0-9A-Fa-f]+")
set(LUMIQO_USB_VENDORS)
set(LUMIQO_UDEV_LINES)
foreach(line IN LISTS vendor_lines)
    string(REGEX MATCH "0x([0-9A-Fa-f]+)" hex "${line}")
    string(TOLOWER "${CMAKE_MATCH_1}" vendor)
    list(APPEND LUMIQO_USB_VENDORS ${vendor})
    string(APPEND LUMIQO_UDEV_LINES
           "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"${vendor}\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"\n")
endforeach()
list(JOIN LUMIQO_USB_VENDORS " " LUMIQO_USB_VENDORS)
configure_file(${LUMIQO_PACKAGE_SOURCE}/udev.rules.in ${LUMIQO_PACKAGE_FILES}/60-lumiqo.rules @ONLY)
install(FILES ${LUMIQO_PACKAGE_FILES}/60-lumiqo.rules DESTINATION lib/udev/rules.d)

# What Debian asks of a package: the copyright, the changelog and manual pages
# (compressed without names or times, so a build is repeatable).
configure_file(${LUMIQO_PACKAGE_SOURCE}/changelog.in ${LUMIQO_PACKAGE_FILES}/changelog @ONLY)
configure_file(${LUMIQO_PACKAGE_SOURCE}/Lumiqo.1.in ${LUMIQO_PACKAGE_FILES}/Lumiqo.1 @ONLY)
configure_file(${LUMIQO_PACKAGE_SOURCE}/LumqUpdate.1.in ${LUMIQO_PACKAGE_FILES}/LumqUpdate.1 @ONLY)
foreach(name changelog Lumiqo.1 LumqUpdate.1)
    execute_process(COMMAND gzip -9nf -k ${LUMIQO_PACKAGE_FILES}/${name} RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
        message(FATAL_ERROR "gzip ${name}: ${gzip_result}")
    endif()
endforeach()
install(FILES ${LUMIQO_PACKAGE_SOURCE}/copyright ${LUMIQO_PACKAGE_FILES}/changelog.gz
        DESTINATION ${LUMIQO_INSTALL_DOCDIR})
install(FILES ${LUMIQO_PACKAGE_FILES}/Lumiqo.1.gz ${LUMIQO_PACKAGE_FILES}/LumqUpdate.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Earlier installations linked the skin and the manual into share/lumiqo: those links
# give way to the real folder and file (and installing through them would write there).
install(CODE [[
    foreach(name IN ITEMS skin Lumiqo.pdf)
        set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/lumiqo/${name}")
        if(IS_SYMLINK "${path}")
            file(REMOVE "${path}")
        endif()
    endforeach()
]])
install(DIRECTORY ${LUMIQO_SKIN_DIR}/ DESTINATION ${LUMIQO_INSTALL_APPDIR}/skin)
install(FILES ${LUMIQO_MANUAL_PDF} DESTINATION ${LUMIQO_INSTALL_APPDIR})
if(LUMQUPDATE_PUBLIC_KEY)
    install(FILES ${LUMIQO_BIN_DIR}/LumqUpdate.pub DESTINATION ${LUMIQO_INSTALL_APPDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/res/desktop/${LUMIQO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${LUMIQO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${LUMIQO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Relative links, so the tree works wherever it is unpacked.
install(CODE [[
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(MAKE_DIRECTORY "${root}/bin")
    foreach(link IN ITEMS
            "bin/Lumiqo|../lib/lumiqo/Lumiqo"
            "bin/LumqUpdate|../lib/lumiqo/LumqUpdate")
        string(REPLACE "|" ";" parts "${link}")
        list(GET parts 0 name)
        list(GET parts 1 target)
        file(REMOVE "${root}/${name}")
        file(CREATE_LINK "${target}" "${root}/${name}" SYMBOLIC)
    endforeach()
]])

# make package: a Debian package whose dependencies are the Debian packages of the
# libraries the installed files link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LUMIQO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane <support@korvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Imaging program for USB microscope cameras")
# Lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Lumiqo shows a USB microscope camera's live picture and sets its exposure,
gain, colour, white balance and fluorescence options. It captures stills,
timed series and AVI video, and browses, edits, measures, combines and
prints the pictures.
.
The package gives the plugdev group access to the cameras (a udev rule).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries live in the program folder; dpkg-shlibdeps finds them in the build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LUMIQO_BIN_DIR})
# Fonts are loaded by name, not linked: Liberation Sans stands in for the dialogs'
# Arial; DejaVu Sans is the proportional face fontconfig gives the message boxes' and
# every other default text (with Liberation alone, "sans-serif" is Liberation Mono).
# OpenCV's picture codecs are opened at the first picture (libs/cvcodecs), so
# dpkg-shlibdeps does not see them either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, qt6-image-formats-plugins")
if(LUMIQO_OPENED_PACKAGES)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${LUMIQO_OPENED_PACKAGES}")
endif()
# Help and videos open with the desktop's programs, through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-wqy-microhei, evince | pdf-viewer")
# Our own maintainer scripts: the libraries are private to the program folder, so
# there is no ldconfig to run; purge removes what earlier updaters downloaded there.
configure_file(${LUMIQO_PACKAGE_SOURCE}/postinst.in ${LUMIQO_PACKAGE_FILES}/postinst @ONLY)
configure_file(${LUMIQO_PACKAGE_SOURCE}/postrm ${LUMIQO_PACKAGE_FILES}/postrm COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${LUMIQO_PACKAGE_FILES}/postinst ${LUMIQO_PACKAGE_FILES}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# Installed-Size as dpkg counts it (CPack counts the links in bin/ as whole programs).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/LumiqoDebInstalledSize.cmake)
include(CPack)
