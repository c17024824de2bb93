# SPDX-License-Identifier: MIT
# Where cmake --install puts things, from GNUInstallDirs (lib64 and the
# multiarch lib/<triplet> where the platform wants them; each directory
# settable with -DCMAKE_INSTALL_LIBDIR=... and the like), and the relative
# paths the installed programs and files find each other by, so that an
# installed tree can be moved to another prefix as a whole:
#
#   ZORA_PLUGINDIR           LIBDIR/zorez_ora: the module and the plugins
#   ZORA_BIN_TO_PLUGINDIR    that folder as seen from BINDIR (emfhost's
#                            search for its module and its render plugin)
#   ZORA_BIN_TO_LIBDIR       LIBDIR from BINDIR (emfhost's RUNPATH)
#   ZORA_PC_TO_PREFIX        the prefix from LIBDIR/pkgconfig (the .pc files)
include(GNUInstallDirs)

set(ZORA_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/zorez_ora)
file(RELATIVE_PATH ZORA_BIN_TO_PLUGINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/zorez_ora)
file(RELATIVE_PATH ZORA_BIN_TO_LIBDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
if(ZORA_BIN_TO_LIBDIR STREQUAL "")
  set(ZORA_BIN_TO_LIBDIR .)
endif()
file(RELATIVE_PATH ZORA_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZORA_PC_TO_PREFIX "${ZORA_PC_TO_PREFIX}")
# A .pc file's libdir and includedir: under ${prefix} when relative, as
# given when the directory was set absolute.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(ZORA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(ZORA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
