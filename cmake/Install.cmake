# Installing and packaging: the three programs in bin/, the shipped content in share/golf/.
# Each program looks for share/golf beside or above its own folder (engine/platform/ContentDir),
# never through a path fixed at build time, so an installed tree can be moved as a whole. The
# build tree is laid out the same way: its share/golf points at the sources' content, which is
# how scripts/run and the tests find it.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/share")
file(CREATE_LINK "${CMAKE_SOURCE_DIR}/content" "${CMAKE_BINARY_DIR}/share/golf" SYMBOLIC)

install(TARGETS golf golf-backend golf-relay RUNTIME DESTINATION bin)
# content/ also holds the scene builders' sources; only the data is installed.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/content/" DESTINATION share/golf
        PATTERN "*.cpp" EXCLUDE PATTERN "*.h" EXCLUDE PATTERN "CMakeLists.txt" EXCLUDE PATTERN "*.md" EXCLUDE)

set(CPACK_PACKAGE_NAME golf)
set(CPACK_PACKAGE_VENDOR "golf")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A golf game about long drives, with its backend and relay")
set(CPACK_PACKAGE_CONTACT "golf maintainers <golf@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the programs load are read from the binaries (dpkg-shlibdeps); the font
# is opened by path at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)

# Installs into a temporary prefix, moves the tree and runs the programs from there; builds the
# Debian package and reads its declared dependencies.
add_test(NAME install_moved_tree
         COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/install_test.sh" tree "${CMAKE_BINARY_DIR}" "${CMAKE_COMMAND}")
add_test(NAME install_debian_package
         COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/install_test.sh" deb "${CMAKE_BINARY_DIR}" "${CMAKE_CPACK_COMMAND}")
