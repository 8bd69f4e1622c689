# Where an installed copy keeps its parts: the program in bin/, its data
# (static/, driver/, managed-browsers/) in share/vantrel/. The program finds
# its data relative to its own folder, so the copy can be moved as a whole.
include(GNUInstallDirs)
set(VANTREL_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/vantrel)
# The data folder as seen from the program's folder (e.g. ../share/vantrel).
file(RELATIVE_PATH VANTREL_INSTALLED_DATA_DIR /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${VANTREL_DATA_INSTALL_DIR})
