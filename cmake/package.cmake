# Debian packages of an install, made by `cpack -G DEB` in the build folder
# (or the `package` target): libavlpath<soversion>, the library under its
# soname, and libavlpath-dev, with the headers, the .so link, the CMake
# package, avlpath.pc, avlsh and its manual page.  The version is the
# project's; dpkg-shlibdeps finds what the binaries need, and the dev
# package depends on the runtime package of its own version.
set(CPACK_PACKAGE_NAME avlpath)
set(CPACK_PACKAGE_VENDOR avlpath)
set(AVLPATH_PACKAGE_CONTACT "avlpath maintainers <maintainers@users.noreply.c-seed-ccb03d33.example>"
  CACHE STRING "The Maintainer field of the Debian packages: a name and an e-mail address")
set(CPACK_PACKAGE_CONTACT "${AVLPATH_PACKAGE_CONTACT}")
set(avlpath_package_summary "intrusive AVL tree without parent pointers, for C and C++")
set(avlpath_package_about "avlpath keeps records ordered in an intrusive AVL tree whose descents are
recorded on a path stack instead of parent pointers: insertion, removal,
walks in six orders, and key-range cuts and joins in logarithmic time.
An intrusive doubly linked list comes with it.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install runs with the prefix /usr (and DESTDIR for the staging
# folder), which cmake/avlpath-pc.cmake writes into avlpath.pc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# avlsh links the library of the runtime package, which is not installed:
# dpkg-shlibdeps finds it in the build folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

get_target_property(avlpath_package_soversion avlpath SOVERSION)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libavlpath${avlpath_package_soversion})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The loader's cache is brought up to date by dpkg's ldconfig trigger, once
# for all the packages of a run, and the package has no maintainer scripts,
# so that dpkg -r removes it entirely.  CPack writes a postinst and a postrm
# calling ldconfig unless the control files hold scripts of those names:
# naming two that do not exist keeps it from writing them (it warns that
# they are missing and leaves them out).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
  ${PROJECT_BINARY_DIR}/no-maintainer-scripts/postinst ${PROJECT_BINARY_DIR}/no-maintainer-scripts/postrm)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${avlpath_package_summary} - library
${avlpath_package_about}

This package holds the shared library.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libavlpath-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "${avlpath_package_summary} - development files
${avlpath_package_about}

This package holds the C headers and the header-only C++17 interface, the
CMake package (avlpath::avlpath, avlpath::cxx), avlpath.pc for pkg-config,
and avlsh, a shell that runs tree commands from scripts, with its manual
page.")
include(CPack)
