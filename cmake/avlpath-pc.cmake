# Writes and installs avlpath.pc at install time, when the prefix is known
# (cmake --install --prefix, or cpack's /usr).  Under /usr its folders are
# written as they are, so that pkg-config leaves out /usr/include and the
# system's library folder as it does for every system package; under any
# other prefix they are named from the file's own place (${pcfiledir}), so
# that the installed tree may be moved.  An absolute folder given to
# GNUInstallDirs is written as it is.  The install code sets
# avlpath_pc_in, avlpath_pc_out, avlpath_pc_LIBDIR, avlpath_pc_INCLUDEDIR
# and PROJECT_VERSION.
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
  set(avlpath_pc_prefix /usr)
else()
  file(RELATIVE_PATH avlpath_pc_up "/${avlpath_pc_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" avlpath_pc_up "${avlpath_pc_up}")
  set(avlpath_pc_prefix "\${pcfiledir}/${avlpath_pc_up}")
endif()
set(avlpath_pc_dir "${avlpath_pc_LIBDIR}/pkgconfig")
foreach(dir LIBDIR INCLUDEDIR)
  if(NOT IS_ABSOLUTE "${avlpath_pc_${dir}}")
    set(avlpath_pc_${dir} "\${prefix}/${avlpath_pc_${dir}}")
  endif()
endforeach()
configure_file("${avlpath_pc_in}" "${avlpath_pc_out}" @ONLY)
if(NOT IS_ABSOLUTE "${avlpath_pc_dir}")
  set(avlpath_pc_dir "${CMAKE_INSTALL_PREFIX}/${avlpath_pc_dir}")
endif()
file(INSTALL "${avlpath_pc_out}" DESTINATION "${avlpath_pc_dir}")
