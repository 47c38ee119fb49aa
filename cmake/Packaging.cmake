# Installing Ventor under a prefix, and the Debian package made from that by CPack.
#
#   <prefix>/bin/ventor, ventorctl
#   <prefix>/share/ventor/            the shipped home: SOURCEVENTOR/ and the demo packages
#   <prefix>/share/applications/ventor.desktop
#   <prefix>/share/icons/hicolor/scalable/apps/ventor.svg
#   <prefix>/share/mime/packages/ventor.xml   "*.brex" as "Tiskový balíček Ventor"
#   <prefix>/include/ventor_notice.h          the job notice for senders written in C
#
# The installed program folder is not writable for its users: their packages, PDF files,
# temporary tables and settings go to their XDG folders (see src/package/folders.h).
include(GNUInstallDirs)

install(TARGETS ventor ventorctl ventor-designer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/home/SOURCEVENTOR ${PROJECT_SOURCE_DIR}/home/brex
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ventor)
install(FILES ${PROJECT_SOURCE_DIR}/src/platform/ventor_notice.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ventor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ventor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ventor-brex.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ventor.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ventor)
set(CPACK_PACKAGE_VENDOR "${VENTOR_COMPANY}")
set(CPACK_PACKAGE_CONTACT "DUNO s.r.o. <podpora@duno.cz>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tiskový manažer Ventor")
set(CPACK_PACKAGE_DESCRIPTION
    "The print manager of the accounting programs DAVoda and ZUZire: it previews, prints and\nconverts their report packages (.brex) to PDF.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.duno.cz/")
# The libraries the programs link come from dpkg-shlibdeps; Qt's plugins (the X11 platform,
# SVG icons) and the fonts the reports are laid out with are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-liberation2, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
set(CPACK_STRIP_FILES ON)
include(CPack)
