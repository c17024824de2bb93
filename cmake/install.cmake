# SPDX-License-Identifier: MIT
# cmake --install, in the GNUInstallDirs layout (cmake/install_dirs.cmake):
# emfhost in BINDIR, the module in LIBDIR/zorez_ora/zorez_ora.so (with
# emfhost's render plugin emfhost_render.so and the cairo painter's plugin
# zora_cairo.so, which it and libzora_render load, beside it), libzora_host
# and libzora_render in LIBDIR, the headers in INCLUDEDIR/zorez_ora/,
# pkg-config files (zorez_ora for the kit, zorez_ora_render for the
# renderer) and a CMake package (find_package(zorez_ora): zorez_ora::host_kit,
# zorez_ora::render, the module as zorez_ora::module and
# ZOREZ_ORA_MODULE_PATH); emfhost's manual page and bash completion, and the
# thumbnailer entry with its MIME types.
include(CMakePackageConfigHelpers)

install(TARGETS emfhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The bundled sample, which emfhost dump reads without a file.
if(TARGET zora_sample)
  install(FILES ${CMAKE_BINARY_DIR}/bin/sample.emf DESTINATION ${CMAKE_INSTALL_DATADIR}/zorez_ora)
endif()
install(TARGETS zorez_ora LIBRARY DESTINATION ${ZORA_PLUGINDIR})
# render's plugin lies beside the module, where emfhost looks for it.
if(TARGET emfhost_render)
  install(TARGETS emfhost_render LIBRARY DESTINATION ${ZORA_PLUGINDIR})
endif()
# The manual page and the completion made from emfhost's table
# (tools/CMakeLists.txt). bash-completion also reads the completions of
# every DATADIR of $XDG_DATA_DIRS, so /usr/local's are found too.
set(ZORA_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions CACHE STRING
  "Where the bash completion of emfhost is installed (relative: under the prefix)")
install(FILES ${ZORA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZORA_COMPLETION} DESTINATION ${ZORA_BASH_COMPLETION_DIR})
# File managers' thumbnails through emfhost render, and the MIME type they
# are asked for by (a thumbnailer is only for a build that draws).
install(FILES ${CMAKE_SOURCE_DIR}/tools/desktop/zorez-ora-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME zorez-ora.xml)
if(TARGET emfhost_render)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/desktop/zorez-ora.thumbnailer
    DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
endif()
set_target_properties(zora_host_kit PROPERTIES EXPORT_NAME host_kit)
install(TARGETS zora_host_kit EXPORT zorez_ora_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# libzora_render beside the kit; its cairo plugin beside the module, where
# the library looks for it from lib/.
if(TARGET zora_render_lib)
  set_target_properties(zora_render_lib PROPERTIES EXPORT_NAME render)
  install(TARGETS zora_render_lib EXPORT zorez_ora_targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(TARGETS zora_cairo_plugin LIBRARY DESTINATION ${ZORA_PLUGINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/include/zorez_ora/render.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zorez_ora)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/zorez_ora_render.pc.in ${CMAKE_BINARY_DIR}/zorez_ora_render.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/zorez_ora_render.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
install(FILES
  ${CMAKE_SOURCE_DIR}/include/zorez_ora.h
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/host_kit.h
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/types.h
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/routines.def
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/commands.def
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/attributes.def
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/records.def
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zorez_ora)

set(ZORA_MODULE_INSTALL_PATH ${ZORA_PLUGINDIR}/zorez_ora.so)
install(EXPORT zorez_ora_targets NAMESPACE zorez_ora::
  FILE zorez_ora-targets.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zorez_ora)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zorez_ora-config.cmake.in
  ${CMAKE_BINARY_DIR}/zorez_ora-config.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zorez_ora
  PATH_VARS ZORA_MODULE_INSTALL_PATH CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zorez_ora-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zorez_ora-config.cmake
  ${CMAKE_BINARY_DIR}/zorez_ora-config-version.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zorez_ora)

configure_file(${CMAKE_SOURCE_DIR}/cmake/zorez_ora.pc.in ${CMAKE_BINARY_DIR}/zorez_ora.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zorez_ora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(ZORA_TESTS AND NOT ZORA_SANITIZE)
  # (Not in sanitized builds: the example built against the package there is
  # not instrumented, and cannot load a sanitized kit.)
  # Installs into a fresh prefix and uses it as a user would: the installed
  # emfhost, and the example host built with find_package and pkg-config.
  add_test(NAME install_and_use
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tool/install_test.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_SOURCE_DIR} ${CMAKE_C_COMPILER} $<BOOL:${ZORA_RENDER}>)
  set_tests_properties(install_and_use PROPERTIES RUN_SERIAL ON TIMEOUT 300 ENVIRONMENT
    "ZORA_BINDIR=${CMAKE_INSTALL_BINDIR};ZORA_LIBDIR=${CMAKE_INSTALL_LIBDIR};ZORA_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR};ZORA_DATADIR=${CMAKE_INSTALL_DATADIR};ZORA_MANDIR=${CMAKE_INSTALL_MANDIR};ZORA_COMPLETIONSDIR=${ZORA_BASH_COMPLETION_DIR}")
endif()
