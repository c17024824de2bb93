# SPDX-License-Identifier: MIT
# cmake --install: emfhost in bin/, the module in lib/zorez_ora/zorez_ora.so
# (with emfhost's render plugin emfhost_render.so and the cairo painter's
# plugin zora_cairo.so, which it and libzora_render load, beside it),
# libzora_host and libzora_render in lib/, the headers in include/zorez_ora/,
# pkg-config files (zorez_ora for the kit, zorez_ora_render for the
# renderer) and a CMake package (find_package(zorez_ora): zorez_ora::host_kit,
# zorez_ora::render, the module as zorez_ora::module and
# ZOREZ_ORA_MODULE_PATH).
include(CMakePackageConfigHelpers)

install(TARGETS emfhost RUNTIME DESTINATION bin)
# The bundled sample, which emfhost dump reads without a file.
if(TARGET zora_sample)
  install(FILES ${CMAKE_BINARY_DIR}/bin/sample.emf DESTINATION share/zorez_ora)
endif()
install(TARGETS zorez_ora LIBRARY DESTINATION lib/zorez_ora)
# render's plugin lies beside the module, where emfhost looks for it.
if(TARGET emfhost_render)
  install(TARGETS emfhost_render LIBRARY DESTINATION lib/zorez_ora)
endif()
set_target_properties(zora_host_kit PROPERTIES EXPORT_NAME host_kit)
install(TARGETS zora_host_kit EXPORT zorez_ora_targets
  LIBRARY DESTINATION lib
  INCLUDES DESTINATION include)
# libzora_render beside the kit; its cairo plugin beside the module, where
# the library looks for it from lib/.
if(TARGET zora_render_lib)
  set_target_properties(zora_render_lib PROPERTIES EXPORT_NAME render)
  install(TARGETS zora_render_lib EXPORT zorez_ora_targets
    LIBRARY DESTINATION lib
    INCLUDES DESTINATION include)
  install(TARGETS zora_cairo_plugin LIBRARY DESTINATION lib/zorez_ora)
  install(FILES ${CMAKE_SOURCE_DIR}/include/zorez_ora/render.h DESTINATION include/zorez_ora)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/zorez_ora_render.pc.in ${CMAKE_BINARY_DIR}/zorez_ora_render.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/zorez_ora_render.pc DESTINATION lib/pkgconfig)
endif()
install(FILES
  ${CMAKE_SOURCE_DIR}/include/zorez_ora.h
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/host_kit.h
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/types.h
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/routines.def
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/commands.def
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/attributes.def
  ${CMAKE_SOURCE_DIR}/include/zorez_ora/records.def
  DESTINATION include/zorez_ora)

install(EXPORT zorez_ora_targets NAMESPACE zorez_ora::
  FILE zorez_ora-targets.cmake DESTINATION lib/cmake/zorez_ora)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zorez_ora-config.cmake.in
  ${CMAKE_BINARY_DIR}/zorez_ora-config.cmake INSTALL_DESTINATION lib/cmake/zorez_ora)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zorez_ora-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zorez_ora-config.cmake
  ${CMAKE_BINARY_DIR}/zorez_ora-config-version.cmake DESTINATION lib/cmake/zorez_ora)

configure_file(${CMAKE_SOURCE_DIR}/cmake/zorez_ora.pc.in ${CMAKE_BINARY_DIR}/zorez_ora.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zorez_ora.pc DESTINATION lib/pkgconfig)

if(ZORA_TESTS AND NOT ZORA_SANITIZE)
  # (Not in sanitized builds: the example built against the package there is
  # not instrumented, and cannot load a sanitized kit.)
  # Installs into a fresh prefix and uses it as a user would: the installed
  # emfhost, and the example host built with find_package and pkg-config.
  add_test(NAME install_and_use
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tool/install_test.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_SOURCE_DIR} ${CMAKE_C_COMPILER} $<BOOL:${ZORA_RENDER}>)
  set_tests_properties(install_and_use PROPERTIES RUN_SERIAL ON TIMEOUT 300)
endif()
