# The package vessik-lumbra-monitoring: the check where the monitoring engines look for plugins,
# the exporter with its systemd unit and arguments, their man pages, the Icinga 2 CheckCommand
# where Icinga's plugins-contrib includes it and the Nagios command where Debian's monitoring
# plugins keep theirs. Included by cmake/packaging.cmake on Linux, after vl_install_gzipped.
set(VL_MONITORING_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vessik-lumbra-monitoring)
set(VL_MONITORING_DIR ${VL_PACKAGING_DIR}/monitoring)

# The check stays /usr/bin/vessik-lumbra-check (its man page's name); the engines' plugin folder
# holds it by the name they expect.
set(VL_PLUGIN_LINK ${PROJECT_BINARY_DIR}/packaging/check_vessik_lumbra)
file(CREATE_LINK ../../../bin/vessik-lumbra-check ${VL_PLUGIN_LINK} SYMBOLIC)
install(FILES ${VL_PLUGIN_LINK} DESTINATION lib/nagios/plugins COMPONENT monitoring)

set(VL_CHECK_MAN_PAGE ${PROJECT_BINARY_DIR}/packaging/vessik-lumbra-check.1)
configure_file(${VL_PACKAGING_DIR}/vessik-lumbra-check.1 ${VL_CHECK_MAN_PAGE} @ONLY)
vl_install_gzipped(${VL_CHECK_MAN_PAGE} ${CMAKE_INSTALL_MANDIR}/man1 vl_check_man_page monitoring)

install(FILES ${PROJECT_SOURCE_DIR}/docs/monitoring/icinga2-command.conf
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icinga2/include/plugins-contrib.d
  RENAME vessik-lumbra.conf COMPONENT monitoring)
install(FILES ${PROJECT_SOURCE_DIR}/docs/monitoring/nagios-command.cfg
  DESTINATION /etc/nagios-plugins/config RENAME vessik-lumbra.cfg COMPONENT monitoring)

if(TARGET vessik-lumbra-exporter)
  set(VL_EXPORTER_MAN_PAGE ${PROJECT_BINARY_DIR}/packaging/vessik-lumbra-exporter.1)
  configure_file(${VL_PACKAGING_DIR}/vessik-lumbra-exporter.1 ${VL_EXPORTER_MAN_PAGE} @ONLY)
  vl_install_gzipped(${VL_EXPORTER_MAN_PAGE} ${CMAKE_INSTALL_MANDIR}/man1 vl_exporter_man_page
    monitoring)
  # Debian bookworm keeps the units of its packages in /lib.
  install(FILES ${VL_MONITORING_DIR}/vessik-lumbra-exporter.service
    DESTINATION /lib/systemd/system COMPONENT monitoring)
  install(FILES ${VL_MONITORING_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vessik-lumbra-monitoring
    COMPONENT monitoring)
  install(FILES ${VL_MONITORING_DIR}/vessik-lumbra-exporter.default
    DESTINATION /etc/default RENAME vessik-lumbra-exporter COMPONENT monitoring)
endif()

install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${VL_MONITORING_DOC_DIR}
  COMPONENT monitoring)
# The changelog as the desktop package has it (gzipped when gzip was found).
if(VL_GZIP)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${VL_MONITORING_DOC_DIR}
    COMPONENT monitoring)
else()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog DESTINATION ${VL_MONITORING_DOC_DIR}
    COMPONENT monitoring)
endif()

# The files in /etc are the administrator's: dpkg keeps their changes on an upgrade.
set(VL_MONITORING_CONFFILES ${PROJECT_BINARY_DIR}/packaging/monitoring/conffiles)
set(_vl_conffiles "/etc/nagios-plugins/config/vessik-lumbra.cfg\n")
if(TARGET vessik-lumbra-exporter)
  string(APPEND _vl_conffiles "/etc/default/vessik-lumbra-exporter\n")
endif()
file(WRITE ${VL_MONITORING_CONFFILES} "${_vl_conffiles}")
set(CPACK_DEBIAN_MONITORING_PACKAGE_CONTROL_EXTRA ${VL_MONITORING_CONFFILES})

set(CPACK_DEBIAN_MONITORING_PACKAGE_NAME vessik-lumbra-monitoring)
set(CPACK_DEBIAN_MONITORING_PACKAGE_SECTION net)
set(CPACK_DEBIAN_MONITORING_DESCRIPTION
    "Vessik Lumbra's log scan for monitoring servers\\n\\
The scan of the Vessik Lumbra board without its window: a line of a\\n\\
server log beginning with #1 is yellow, one beginning with #2 red, and a\\n\\
fresh timestamp after a #2 on the last line is a recent failure.\\n\\
.\\n\\
check_vessik_lumbra (vessik-lumbra-check) is a monitoring plugin for\\n\\
Icinga 2, Nagios and the like, with an Icinga 2 CheckCommand and a\\n\\
Nagios command definition. vessik-lumbra-exporter is a service that\\n\\
scans every log of a server table each interval and serves the lamps and\\n\\
counts to Prometheus over HTTP.\\n\\
.\\n\\
The desktop program is in the package vessik-lumbra.")
set(CPACK_DEBIAN_MONITORING_PACKAGE_SUGGESTS "prometheus, icinga2 | nagios4")
