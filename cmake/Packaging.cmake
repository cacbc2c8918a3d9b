# Two Debian packages from the components of Install.cmake (cpack -G DEB in
# the build folder):
#   pendencias-server   the server, its service and config file
#   pendencias-desktop  the host, the module and the libraries they load
# Their library dependencies are found by dpkg-shlibdeps from what the
# programs link; what they need at run time without linking it is listed.
# The server's system user is declared in a sysusers.d file and made by the
# postinst with systemd-sysusers (adduser where systemd is absent), which is
# what Debian's helpers generate for such a file: a fixed user that owns
# the store, so that the admin commands run as the same user as the service
# (systemd's DynamicUser could not be logged into for them).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendencias)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pendências de Manifestação")
set(CPACK_PACKAGE_CONTACT "Equipe Pendências de Manifestação <suporte@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server)
if(PM_WITH_QT)
  list(APPEND CPACK_COMPONENTS_ALL desktop)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs' own libraries come with them, not from another package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pendencias-server)
# A package's description: its synopsis, then lines within the 80 columns
# Debian's policy sets (no common summary is set: cpack would put it first).
set(CPACK_DEBIAN_SERVER_DESCRIPTION "servidor de aplicação de Pendências de Manifestação
O pendencias-server guarda as notas recebidas, as empresas, as IEs e os
operadores num banco SQLite ou PostgreSQL e os serve às estações da tela
Pendências de Manifestação. Roda como o serviço pendencias-server do
systemd; seus comandos administram o banco.")
# Time zones by name, the tool that makes the server's first certificate,
# what makes the service's user and state folder (systemd-sysusers and
# systemd-tmpfiles, or their standalone forms); deb-systemd-invoke comes
# with init-system-helpers, an essential package.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS
    "tzdata, openssl, systemd | systemd-standalone-sysusers | systemd-sysusers, systemd | systemd-standalone-tmpfiles")
set(PM_SERVER_TLS_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pendencias/tls)
set(server_scripts postinst prerm postrm)
list(TRANSFORM server_scripts PREPEND ${CMAKE_BINARY_DIR}/packaging/server/ OUTPUT_VARIABLE server_control)
foreach(script ${server_scripts})
  configure_file(packaging/server/${script} ${CMAKE_BINARY_DIR}/packaging/server/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/server/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/pendencias/server.ini\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${server_control} ${CMAKE_BINARY_DIR}/packaging/server/conffiles)

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME pendencias-desktop)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "estação da tela Pendências de Manifestação
O pendencias-host faz o login do operador no servidor de aplicação e abre a
tela Pendências de Manifestação, um módulo que carrega ao iniciar.")
# The faces the screen's fonts resolve to (metric-compatible), and Qt's own
# texts in Portuguese (the stock dialogs).
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "fonts-liberation, fonts-wine, qt6-translations-l10n")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/desktop/conffiles
     "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/pendencias/host.ini\n")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/desktop/conffiles)

include(CPack)
