# What cmake --install puts in place, under the GNUInstallDirs folders: the
# headers (C, C++ and the core folder), the library with its soname links,
# the CMake package avlpath (avlpath::avlpath and avlpath::cxx, and
# avlpath::parallel where oneTBB is found, with a version file) and the
# pkg-config files avlpath.pc and avlpath-parallel.pc (which requires tbb).
# The CMake package finds the rest from its own folder, and so do the .pc
# files under any prefix but /usr, so an installed tree may be moved.  Two
# components, the packages of cmake/package.cmake: runtime (the library
# under its soname) and dev (everything else).
include(CMakePackageConfigHelpers)

set(avlpath_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/avlpath)
install(TARGETS avlpath avlpath_cxx EXPORT avlpath-targets
  RUNTIME COMPONENT runtime
  LIBRARY COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE COMPONENT dev)
install(DIRECTORY include/avlpath DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT avlpath-targets NAMESPACE avlpath:: DESTINATION ${avlpath_cmake_dir} COMPONENT dev)
# avlpath::parallel in a file of its own, which the package reads only
# where it finds oneTBB.
install(TARGETS avlpath_parallel EXPORT avlpath-parallel-targets)
install(EXPORT avlpath-parallel-targets NAMESPACE avlpath:: DESTINATION ${avlpath_cmake_dir} COMPONENT dev)
configure_package_config_file(cmake/avlpath-config.cmake.in avlpath-config.cmake
  INSTALL_DESTINATION ${avlpath_cmake_dir})
# The major version is the soname's: a program built against 2.x runs with
# any later 2.y, and a package of another major version is not taken.
write_basic_package_version_file(avlpath-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/avlpath-config.cmake ${PROJECT_BINARY_DIR}/avlpath-config-version.cmake
  DESTINATION ${avlpath_cmake_dir} COMPONENT dev)

# avlpath.pc and avlpath-parallel.pc are written when they are installed,
# under the prefix of the install (cmake/avlpath-pc.cmake).
foreach(pc avlpath avlpath-parallel)
  install(CODE "
    set(avlpath_pc_in \"${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in\")
    set(avlpath_pc_out \"${PROJECT_BINARY_DIR}/${pc}.pc\")
    set(avlpath_pc_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(avlpath_pc_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/avlpath-pc.cmake\")" COMPONENT dev)
endforeach()
