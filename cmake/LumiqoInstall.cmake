# Installing Lumiqo: the program folder (the program, the updater, the camera library
# with the stand-ins it links, the skin and the manual) is <prefix>/lib/lumiqo, which
# GetAppPath() resolves to through the links in <prefix>/bin; the skin and the manual
# are kept in <prefix>/share/lumiqo with links in the program folder; the desktop
# entry, the icons and the AppStream data go where desktops look for them.
include(GNUInstallDirs)

set(LUMIQO_INSTALL_APPDIR lib/lumiqo)
set(LUMIQO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/lumiqo)

install(TARGETS Lumiqo LumqUpdate
                LumiqoPlatform Oscura Mensoria Focalix Mosaika
                SdkSimulation Sensilo Pendric ${SDK_DRIVER_LIBRARIES}
        RUNTIME DESTINATION ${LUMIQO_INSTALL_APPDIR}
        LIBRARY DESTINATION ${LUMIQO_INSTALL_APPDIR})
install(DIRECTORY ${LUMIQO_SKIN_DIR}/ DESTINATION ${LUMIQO_INSTALL_DATADIR}/skin)
install(FILES ${LUMIQO_MANUAL_PDF} DESTINATION ${LUMIQO_INSTALL_DATADIR})
if(LUMQUPDATE_PUBLIC_KEY)
    install(FILES ${LUMIQO_BIN_DIR}/LumqUpdate.pub DESTINATION ${LUMIQO_INSTALL_APPDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/res/desktop/${LUMIQO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/desktop/${LUMIQO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${LUMIQO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Relative links, so the tree works wherever it is unpacked.
install(CODE [[
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(MAKE_DIRECTORY "${root}/bin")
    foreach(link IN ITEMS
            "bin/Lumiqo|../lib/lumiqo/Lumiqo"
            "bin/LumqUpdate|../lib/lumiqo/LumqUpdate"
            "lib/lumiqo/skin|../../share/lumiqo/skin"
            "lib/lumiqo/Lumiqo.pdf|../../share/lumiqo/Lumiqo.pdf")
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
set(CPACK_PACKAGE_NAME lumiqo)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane <support@korvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Imaging program for USB microscope cameras")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumiqo shows a USB microscope camera's live picture, sets its exposure, gain, colour, white balance and fluorescence options, captures stills, timed series and AVI video, and browses, edits, measures, combines and prints the pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries live in the program folder; dpkg-shlibdeps finds them in the build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LUMIQO_BIN_DIR})
# Fonts are loaded by name, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-wqy-microhei")
include(CPack)
