# The installed layout (cmake --install, and the packages of Packaging.cmake),
# in two components, one per package:
#   server   bin/pendencias-server, its copy of libplatform_base in
#            <libdir>/pendencias-server, /etc/pendencias/server.ini, the
#            systemd unit, the sysusers.d and tmpfiles.d files of its user
#            and state folder, its documents and manual page, the
#            authority's schemas in <datadir>/pendencias-server/schemas
#   desktop  bin/pendencias-host, the platform's and the framework's shared
#            libraries and the module package in <libdir>/pendencias,
#            /etc/xdg/pendencias/host.ini, its documents and manual page
# Each package's documents hold the copyright file and the changelog that
# Debian's policy asks of every package.
# The libraries are the programs' own, not the system's: they live in a
# folder of their own, found through an RPATH relative to the program
# ($ORIGIN), so that the tree works wherever it is unpacked (DESTDIR).
# Each package carries the base library it needs, so either installs alone.
#
# Installing and packaging take the build as it stands and never build: a
# package is made of what was built and tested, and the packages' test does
# not relink programs under the tests running beside it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(PM_DESKTOP_LIBDIR ${CMAKE_INSTALL_LIBDIR}/pendencias)
set(PM_SERVER_LIBDIR ${CMAKE_INSTALL_LIBDIR}/pendencias-server)
set(PM_SERVER_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pendencias-server)
set(PM_DESKTOP_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pendencias-desktop)

# Where systemd looks for units and sysusers.d files on this system.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(PM_SYSTEMD_UNITDIR systemd systemdsystemunitdir)
  pkg_get_variable(PM_SYSUSERS_DIR systemd sysusersdir)
  pkg_get_variable(PM_TMPFILES_DIR systemd tmpfilesdir)
endif()
if(NOT PM_SYSTEMD_UNITDIR)
  set(PM_SYSTEMD_UNITDIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
endif()
if(NOT PM_SYSUSERS_DIR)
  set(PM_SYSUSERS_DIR ${CMAKE_INSTALL_PREFIX}/lib/sysusers.d)
endif()
if(NOT PM_TMPFILES_DIR)
  set(PM_TMPFILES_DIR ${CMAKE_INSTALL_PREFIX}/lib/tmpfiles.d)
endif()

# pm_gzipped(<variable> <source> <name>): source with the project's version
# filled in, compressed as Debian ships documents (gzip -9n: no name, no
# time, so the same source gives the same bytes) into the build folder.
function(pm_gzipped variable source name)
  set(plain ${CMAKE_BINARY_DIR}/packaging/${name})
  configure_file(${source} ${plain} @ONLY)
  execute_process(COMMAND gzip -9nc ${plain} OUTPUT_FILE ${plain}.gz COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} ${plain}.gz PARENT_SCOPE)
endfunction()
pm_gzipped(PM_CHANGELOG_GZ packaging/changelog changelog)

# pm_install_package_files(<component> <docdir> <manual page> <section>):
# the copyright file, the changelog and the manual page of a package.
function(pm_install_package_files component docdir page section)
  install(FILES packaging/copyright ${PM_CHANGELOG_GZ} DESTINATION ${docdir} COMPONENT ${component})
  pm_gzipped(page_gz packaging/man/${page}.${section} ${page}.${section})
  install(FILES ${page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# pm_rpath_to(<variable> <bindir-relative folder>): $ORIGIN/<path from the
# programs' folder to folder>.
function(pm_rpath_to variable folder)
  file(RELATIVE_PATH path ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${folder})
  set(${variable} "$ORIGIN/${path}" PARENT_SCOPE)
endfunction()

# The server.
pm_rpath_to(server_rpath ${PM_SERVER_LIBDIR})
set_target_properties(pendencias-server PROPERTIES INSTALL_RPATH "${server_rpath}")
set_target_properties(platform_base PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS pendencias-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(TARGETS platform_base LIBRARY DESTINATION ${PM_SERVER_LIBDIR} COMPONENT server)
install(FILES packaging/server/server.ini DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pendencias COMPONENT server)
set(PM_SERVER_BIN ${CMAKE_INSTALL_FULL_BINDIR}/pendencias-server)
set(PM_SERVER_DOCDIR_FULL ${CMAKE_INSTALL_PREFIX}/${PM_SERVER_DOCDIR})
configure_file(packaging/server/pendencias-server.service ${CMAKE_BINARY_DIR}/packaging/pendencias-server.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/pendencias-server.service DESTINATION ${PM_SYSTEMD_UNITDIR} COMPONENT server)
install(FILES packaging/server/pendencias.sysusers DESTINATION ${PM_SYSUSERS_DIR} RENAME pendencias.conf
        COMPONENT server)
install(FILES packaging/server/pendencias.tmpfiles DESTINATION ${PM_TMPFILES_DIR} RENAME pendencias.conf
        COMPONENT server)
install(FILES README.md docs/server.md docs/protocol.md DESTINATION ${PM_SERVER_DOCDIR} COMPONENT server)
pm_install_package_files(server ${PM_SERVER_DOCDIR} pendencias-server 8)
# The authority's schemas, where the server looks for them by default
# (server/dfe/CMakeLists.txt sets the folder).
install(DIRECTORY schemas/nfe/ DESTINATION ${PM_SERVER_SCHEMADIR} COMPONENT server)

# The desktop.
if(PM_WITH_QT)
  pm_rpath_to(desktop_rpath ${PM_DESKTOP_LIBDIR})
  set_target_properties(pendencias-host PROPERTIES INSTALL_RPATH "${desktop_rpath}")
  # The host finds the module in that folder when it is not beside it.
  file(RELATIVE_PATH module_dir ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${PM_DESKTOP_LIBDIR})
  target_compile_definitions(host_window PRIVATE PM_INSTALLED_MODULE_DIR="${module_dir}")
  set(desktop_libraries platform_base platform_model platform_desktop platform_qt framework Pkg_Xnr47300)
  set_target_properties(${desktop_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS pendencias-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
  install(TARGETS ${desktop_libraries} LIBRARY DESTINATION ${PM_DESKTOP_LIBDIR} COMPONENT desktop)
  install(FILES packaging/desktop/host.ini DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/pendencias
          COMPONENT desktop)
  install(FILES README.md docs/ARCHITECTURE.md DESTINATION ${PM_DESKTOP_DOCDIR} COMPONENT desktop)
  pm_install_package_files(desktop ${PM_DESKTOP_DOCDIR} pendencias-host 1)
endif()
