# What `cmake --install` puts where (GNUInstallDirs, under --prefix and
# DESTDIR), and the Debian packages CPack makes from the same rules:
#   pw32           bin/pw32, the sample title (share/pw32/sample), the desktop
#                  entry, its icons, the AppStream metainfo, the manual page
#                  and the README
#   libtrvnet1     libtrvnet.so.1
#   libtrvnet-dev  trvnet.h, libtrvnet.so and trvnet.pc
# `cmake --build BUILD --target installed_files` builds what is installed;
# `cmake --build BUILD --target deb` makes the packages in BUILD/packages.
include(GNUInstallDirs)

# The release is the program's version block's FileVersion.
file(STRINGS ${CMAKE_SOURCE_DIR}/tools/gen/res_version.py _version_line REGEX "'FileVersion', '")
string(REGEX REPLACE ".*'FileVersion', '([0-9.]+)'.*" "\\1" PW_VERSION "${_version_line}")
file(STRINGS ${CMAKE_SOURCE_DIR}/tools/gen/res_version.py _name_line REGEX "'ProductName', '")
string(REGEX REPLACE ".*'ProductName', '([^']+)'.*" "\\1" PW_PRODUCT_NAME "${_name_line}")
set(PW_RELEASE_DATE 2026-12-12)
set(PW_RELEASE_DATE_RFC2822 "Sat, 12 Dec 2026 12:00:00 +0000")
set(PW_APP_ID org.pw32.atlas)
set(PW_MAINTAINER "pw32 maintainers <maintainers@pw32.example.org>")
set(PW_HOMEPAGE "https://pw32.example.org" CACHE STRING
    "The project's web page, named by the metainfo (its screenshot under screenshots/) and the packages")

set(_dist ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${_dist})

# Where each rule below installs, below the prefix (or absolute, where
# GNUInstallDirs is given one).
set(_sample_dest ${CMAKE_INSTALL_DATADIR}/pw32/sample)
set(_docs_dest ${CMAKE_INSTALL_DOCDIR}/docs)
set(_icon_sizes 48 64 128 256)
set(_icon_dests)
foreach(_size ${_icon_sizes})
  list(APPEND _icon_dests ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
set(_package_doc_dests)
foreach(_name pw32 libtrvnet1 libtrvnet-dev)
  list(APPEND _package_doc_dests ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_name})
endforeach()

# First of all, the install notes each folder it is about to make, so that
# the uninstall (uninstall.cmake in the build tree) removes those it left
# empty and no folder that was there before.
install(CODE "set(PW_INSTALL_DESTINATIONS [[${CMAKE_INSTALL_BINDIR};${_sample_dest};\
${CMAKE_INSTALL_DATADIR}/applications;${CMAKE_INSTALL_DATADIR}/metainfo;${_icon_dests};${CMAKE_INSTALL_MANDIR}/man1;\
${CMAKE_INSTALL_DOCDIR};${_docs_dest};${_package_doc_dests};${CMAKE_INSTALL_LIBDIR};${CMAKE_INSTALL_LIBDIR}/pkgconfig;\
${CMAKE_INSTALL_INCLUDEDIR}]])
set(PW_INSTALL_TREES [[${CMAKE_BINARY_DIR}/sample=${_sample_dest}]])
set(PW_INSTALL_FOLDERS_FILE [[${CMAKE_BINARY_DIR}/install_folders.txt]])
set(PW_INSTALL_FILES_FILE [[${CMAKE_BINARY_DIR}/install_files.txt]])
include([[${CMAKE_SOURCE_DIR}/cmake/PwInstallFolders.cmake]])
pw_install_folders_before()" ALL_COMPONENTS)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/uninstall.cmake CONTENT
     "# cmake -P @CMAKE_BINARY_DIR@/uninstall.cmake removes what the install wrote.
set(PW_BUILD_DIR [[@CMAKE_BINARY_DIR@]])
include([[@CMAKE_SOURCE_DIR@/cmake/PwUninstall.cmake]])
" @ONLY)

# ---- the program and its title ----------------------------------------------
install(TARGETS pw32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# The installed pw32 finds the installed sample from its own place.
file(RELATIVE_PATH _sample_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/pw32/sample)
target_compile_definitions(pw32 PRIVATE PW_INSTALLED_SAMPLE="${_sample_from_bin}")
install(DIRECTORY ${CMAKE_BINARY_DIR}/sample/ DESTINATION ${_sample_dest} COMPONENT program
        PATTERN .stamp EXCLUDE)

configure_file(${CMAKE_SOURCE_DIR}/dist/org.pw32.atlas.desktop.in ${_dist}/${PW_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/org.pw32.atlas.metainfo.xml.in ${_dist}/${PW_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_dist}/${PW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES ${_dist}/${PW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)

# The icons: the splash picture's globe drawn at each size.
set(_icons)
foreach(_size ${_icon_sizes})
  set(_icon ${_dist}/icons/${_size}/${PW_APP_ID}.png)
  add_custom_command(
    OUTPUT ${_icon}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen/icon_globe.py ${_size} ${_icon}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen/icon_globe.py ${CMAKE_SOURCE_DIR}/tools/gen/res_splash.py
            ${CMAKE_SOURCE_DIR}/tools/gen/res_palette.py
    COMMENT "Drawing the ${_size} pixel icon"
    VERBATIM)
  list(APPEND _icons ${_icon})
  install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps COMPONENT program)
endforeach()

# The manual page says what pw32 --help says (a sanitized pw32 keeps its
# leak report to itself here).
add_custom_command(
  OUTPUT ${_dist}/pw32.1.gz
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen/man_page.py $<TARGET_FILE:pw32> ${PW_VERSION}
          ${PW_RELEASE_DATE} ${_dist}/pw32.1.gz
  DEPENDS pw32 ${CMAKE_SOURCE_DIR}/tools/gen/man_page.py
  COMMENT "Writing the manual page from pw32 --help"
  VERBATIM)
install(FILES ${_dist}/pw32.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

# Each package's documents: the README and its pages (docs/) with the
# program, and the copyright and the change log in each package's own
# folder, as Debian has them.
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${_dist}/changelog @ONLY)
add_custom_command(
  OUTPUT ${_dist}/changelog.gz
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen/man_page.py --gzip ${_dist}/changelog ${_dist}/changelog.gz
  DEPENDS ${_dist}/changelog ${CMAKE_SOURCE_DIR}/tools/gen/man_page.py
  VERBATIM)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${_docs_dest} COMPONENT program
        FILES_MATCHING PATTERN *.md PATTERN *.png)
foreach(_package program:pw32 library:libtrvnet1 development:libtrvnet-dev)
  string(REPLACE ":" ";" _package ${_package})
  list(GET _package 0 _component)
  list(GET _package 1 _name)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${_dist}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_name} COMPONENT ${_component})
endforeach()

# ---- libtrvnet ------------------------------------------------------------------
set_target_properties(trvnet PROPERTIES VERSION 1.0.0 SOVERSION 1)
# Only the four calls are exported, under a version of their own.
target_link_options(trvnet PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/installer_support/trvnet.map)
set_property(TARGET trvnet APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/installer_support/trvnet.map)
install(TARGETS trvnet
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(FILES ${CMAKE_SOURCE_DIR}/installer_support/trvnet.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development)
# trvnet.pc names the prefix given at install time (--prefix, or the
# packages' /usr), which is only known then.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PW_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(PW_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(PW_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(PW_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
set(PREFIX "@PREFIX@")
configure_file(${CMAKE_SOURCE_DIR}/dist/trvnet.pc.in ${_dist}/trvnet.pc.in @ONLY)
install(CODE "set(PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
configure_file([[${_dist}/trvnet.pc.in]] [[${_dist}/trvnet.pc]] @ONLY)" COMPONENT development)
install(FILES ${_dist}/trvnet.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# Last of all, a program linked with libtrvnet finds the library just
# installed once the dynamic loader's cache is renewed.
install(CODE "set(PW_LIBRARY_FILE libtrvnet.so.1)
include([[${CMAKE_SOURCE_DIR}/cmake/PwLoaderCache.cmake]])
pw_loader_cache_after_install()
pw_install_folders_after()" ALL_COMPONENTS)

add_custom_target(installed_files ALL DEPENDS ${_icons} ${_dist}/pw32.1.gz ${_dist}/changelog.gz)
add_dependencies(installed_files pw32 sample_title trvnet)

# ---- the Debian packages ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pw32)
set(CPACK_PACKAGE_VERSION ${PW_VERSION})
set(CPACK_PACKAGE_VENDOR "QM Ruzezedazi")
set(CPACK_PACKAGE_CONTACT "${PW_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program library development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PW_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for each package that holds a shared library (libtrvnet1).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME pw32)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION education)
# The title's faces are opened from these packages' files.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
# The video library, the print system's library and the library that draws
# printed pages are loaded at their first use, so they are not linked and
# not found by dpkg-shlibdeps: the packages that hold them, by their files.
pkg_check_modules(PW_AV QUIET libavformat libavcodec libswscale libswresample libavutil)
set(_loaded)
set(_sonames)
foreach(_library avutil avcodec avformat swscale swresample)
  string(REGEX MATCH "^[0-9]+" _major "${PW_AV_lib${_library}_VERSION}")
  list(APPEND _sonames lib${_library}.so.${_major})
endforeach()
foreach(_soname ${_sonames} libcairo.so.2 libcups.so.2)
  # Debian's name for a library package, where dpkg does not say: the
  # soname without ".so.", with a dash before a version after a digit.
  string(REGEX REPLACE "^(.*)\\.so\\.([0-9]+)$" "\\1" _base "${_soname}")
  string(REGEX REPLACE "^(.*)\\.so\\.([0-9]+)$" "\\2" _major "${_soname}")
  if(_base MATCHES "[0-9]$")
    set(_package ${_base}-${_major})
  else()
    set(_package ${_base}${_major})
  endif()
  find_library(_path_${_soname} NAMES ${_soname} NO_CACHE)
  find_program(PW_DPKG_QUERY dpkg-query)
  if(_path_${_soname} AND PW_DPKG_QUERY)
    execute_process(COMMAND ${PW_DPKG_QUERY} -S ${_path_${_soname}} OUTPUT_VARIABLE _owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_owner MATCHES "^([^:]+):")
      set(_package ${CMAKE_MATCH_1})
    endif()
  endif()
  list(APPEND _loaded ${_package})
endforeach()
list(REMOVE_DUPLICATES _loaded)
list(JOIN _loaded ", " CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "multimedia world atlas
A multimedia world atlas: a world map with detail maps, places with their
pictures and facts, flags, a quiz, postcards, a sticker book and treks,
with sounds, animations and movies. Each user's progress is kept.
.
The package holds the pw32 program and the sample atlas it runs, started
from the desktop's menu or as pw32.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libtrvnet1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/dist/libtrvnet1/triggers)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "installer support for the ${PW_PRODUCT_NAME}
libtrvnet is what a setup program calls while installing the title: it
finds the title's disc by its volume label (asking for it until it is
mounted), gives a path on an NFS or SMB mount its universal name, and
grants everyone access to the installed files and registry key.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtrvnet-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libtrvnet1 (= ${PW_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "installer support for the ${PW_PRODUCT_NAME} (development files)
The header trvnet.h, the link to libtrvnet.so and the pkg-config file
trvnet.pc, for building a setup program against libtrvnet:
cc setup.c $(pkg-config --cflags --libs trvnet).")
include(CPack)

add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making the Debian packages in ${CMAKE_BINARY_DIR}/packages"
  VERBATIM)
add_dependencies(deb installed_files)
