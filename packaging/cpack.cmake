# The Debian package: everything the install rules put in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KORRABIN_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KORRABIN_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "${KORRABIN_CONTACT_TEAM}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-library editor and drawing demo for the puzzle game Korrabin")
set(CPACK_PACKAGE_DESCRIPTION
    "Tools for makers of levels for Korrabin, a tile-based box-pushing puzzle game.\n\
\n\
Mosvane imports a BMP tile sheet of 32x32 tiles, shows the tiles in a preview\n\
grid, sets the two flags of each tile and opens and saves tile archives (.TIA).\n\
\n\
Luvesk draws a small picture over a background three ways: an opaque copy, the\n\
toolkit's transparent drawing and a nine-step mask blit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORRABIN_WEB_URL}")
# The libraries come from the binaries; the rest is looked up by name at run time: the Ming face for the
# Chinese texts, the Arial-metric face of the About box's web line and the English texts, and the
# toolkit's own translations (qtbase_zh_TW.qm, qtbase_zh_CN.qm) for the language the windows show.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-liberation2, qt6-translations-l10n")
# No maintainer scripts: dpkg's triggers refresh the menu, icon and MIME caches.

include(CPack)
