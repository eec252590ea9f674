# What cmake --install puts in place, under the GNUInstallDirs folders: the
# headers (C, C++ and the core folder), the library with its soname links,
# the CMake package avlpath (avlpath::avlpath and avlpath::cxx, with a
# version file) and the pkg-config file avlpath.pc.  Both packages find the
# rest from their own folder, so an installed tree may be moved.  Two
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
configure_package_config_file(cmake/avlpath-config.cmake.in avlpath-config.cmake
  INSTALL_DESTINATION ${avlpath_cmake_dir})
# The major version is the soname's: a program built against 2.x runs with
# any later 2.y, and a package of another major version is not taken.
write_basic_package_version_file(avlpath-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/avlpath-config.cmake ${PROJECT_BINARY_DIR}/avlpath-config-version.cmake
  DESTINATION ${avlpath_cmake_dir} COMPONENT dev)

# The .pc file names its folders from its own place (${pcfiledir}) where
# GNUInstallDirs gave relative ones, as it does by default.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(avlpath_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH avlpath_pc_up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" avlpath_pc_up "${avlpath_pc_up}")
  set(avlpath_pc_prefix "\${pcfiledir}/${avlpath_pc_up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(avlpath_pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(avlpath_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/avlpath.pc.in avlpath.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/avlpath.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
