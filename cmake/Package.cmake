# The Debian package (bash scripts/package.sh): the three programs with the
# skin, the receipt templates and the hang tags under /opt/shopdesk, links in /usr/bin,
# desktop entries and icons in the Office menu.
#
# The package is the component "package", installed relative to "/": the
# programs once more under opt/shopdesk beside the skin and the templates (so
# that they find them in their own folder), links, launcher and menu entries.
# A plain `cmake --install` into an installation folder (scripts/demo.sh)
# leaves it out: shopdesk-setup has put the skin and templates there, and the
# shop may have changed them since.
set(SD_PACKAGE_PREFIX /opt/shopdesk)
set(SD_PKG_DIR opt/shopdesk)

install(TARGETS shopdesk linkconf shopdesk-setup RUNTIME DESTINATION ${SD_PKG_DIR} COMPONENT package EXCLUDE_FROM_ALL)
file(GLOB SD_SHIPPED_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/setup/files/*)
install(FILES ${SD_SHIPPED_FILES} DESTINATION ${SD_PKG_DIR} COMPONENT package EXCLUDE_FROM_ALL)

set(SD_PKG ${CMAKE_SOURCE_DIR}/packaging)
set(SD_LINKS ${CMAKE_BINARY_DIR}/packaging/usr-bin)
file(MAKE_DIRECTORY ${SD_LINKS})
# shopdesk and linkconf start through the launcher, which finds the shop's installation folder.
foreach(name shopdesk linkconf)
  file(CREATE_LINK ${SD_PACKAGE_PREFIX}/shopdesk-launch ${SD_LINKS}/${name} SYMBOLIC)
endforeach()
file(CREATE_LINK ${SD_PACKAGE_PREFIX}/shopdesk-setup ${SD_LINKS}/shopdesk-setup SYMBOLIC)
install(PROGRAMS ${SD_PKG}/shopdesk-launch DESTINATION ${SD_PKG_DIR} COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${SD_LINKS}/shopdesk ${SD_LINKS}/linkconf ${SD_LINKS}/shopdesk-setup
        DESTINATION usr/bin COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${SD_PKG}/shopdesk.desktop ${SD_PKG}/linkconf.desktop
        DESTINATION usr/share/applications COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${SD_PKG}/shopdesk.svg ${SD_PKG}/linkconf.svg
        DESTINATION usr/share/icons/hicolor/scalable/apps COMPONENT package EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shopdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "青禾软件")
set(CPACK_PACKAGE_CONTACT "shopdesk maintainers <shopdesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Point-of-sale and stock system for clothing shops")
set(CPACK_PACKAGE_DESCRIPTION "The till, purchase receipts and returns, wholesale on account, members \
with points and stored value, and sales queries of a clothing shop; standalone on SQLite or networked \
on PostgreSQL. shopdesk-setup creates an installation folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};shopdesk;package;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Libraries the programs link come from dpkg-shlibdeps (Qt, libsodium,
# libxlsxwriter, ICU, libzint); what Qt loads as plugins is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, fonts-noto-cjk")
include(CPack)
