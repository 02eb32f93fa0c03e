# Installation layout and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${PROJECT_SOURCE_DIR}/doc/corvane.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example keeps its CR LF line ends: the program reads DOS text files
# only. The nightly job's files are for the sysop to copy and fill in, never
# active as they are.
install(FILES
  "${PROJECT_SOURCE_DIR}/examples/CORVANE.CFG"
  "${PROJECT_SOURCE_DIR}/examples/header.txt"
  "${PROJECT_SOURCE_DIR}/examples/footer.txt"
  "${PROJECT_SOURCE_DIR}/examples/binkley.log"
  "${PROJECT_SOURCE_DIR}/examples/totals.cfg"
  "${PROJECT_SOURCE_DIR}/examples/binkley.log.1.gz"
  "${PROJECT_SOURCE_DIR}/examples/corvane-nightly.service"
  "${PROJECT_SOURCE_DIR}/examples/corvane-nightly.timer"
  "${PROJECT_SOURCE_DIR}/examples/corvane-nightly.crontab"
  "${PROJECT_SOURCE_DIR}/examples/nightly.cfg"
  "${PROJECT_SOURCE_DIR}/examples/corvane.logrotate"
  "${PROJECT_SOURCE_DIR}/examples/rotated.cfg"
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# A Debian package wants its manual page and changelog compressed; a plain
# `cmake --install` keeps the page as it is.
install(CODE [[
  if(CORVANE_DEBIAN_LAYOUT)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    execute_process(COMMAND gzip -9nf "${root}/share/man/man1/corvane.1"
                    COMMAND_ERROR_IS_FATAL ANY)
    file(COPY_FILE "${CORVANE_CHANGELOG}" "${root}/share/doc/corvane/changelog")
    execute_process(COMMAND gzip -9nf "${root}/share/doc/corvane/changelog"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])

set(CORVANE_PACKAGE_MAINTAINER "Corvane developers <corvane@example.org>"
    CACHE STRING "Maintainer named in the Debian package, as \"Name <address>\"")
set(CORVANE_PACKAGE_HOMEPAGE "" CACHE STRING "Homepage named in the Debian package (optional)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane developers")
set(CPACK_PACKAGE_CONTACT "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "per-day report of the mail sessions in a Binkley or binkd log")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvane reads the log of the BinkleyTerm mailer, or of binkd, and writes\n"
    "a fixed-width report of every mail session in it, grouped by the day the\n"
    "session ended: direction, start and end time, remote system, bytes\n"
    "received and sent, connect speed and duration. The report is meant to be\n"
    "posted as a message, between a header and a footer of the operator's\n"
    "choice.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps writes the Depends, with versions, from what is linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CORVANE_PACKAGE_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVANE_PACKAGE_HOMEPAGE}")
endif()

set(CPACK_CUSTOM_INSTALL_VARIABLES
    "CORVANE_DEBIAN_LAYOUT=TRUE" "CORVANE_CHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog")

include(CPack)
