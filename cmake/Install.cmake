# Installing Norvane as a desktop program (cmake --install) and its Debian
# package (cpack -G DEB, see scripts/check-package.sh).
include(GNUInstallDirs)

set(norvane_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(norvane_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/norvane)

install(TARGETS norvane keel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${norvane_packaging}/norvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The application icon is the program's own window icon: one drawing, as a
# scalable icon and rendered at the usual theme sizes.
set(norvane_icon ${PROJECT_SOURCE_DIR}/ui/icons/app.svg)
set(norvane_icons_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${norvane_icon} DESTINATION ${norvane_icons_dir}/scalable/apps RENAME norvane.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(norvane_generated)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/norvane.png)
  add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${norvane_icon}
      DEPENDS ${norvane_icon} VERBATIM)
  list(APPEND norvane_generated ${png})
  install(FILES ${png} DESTINATION ${norvane_icons_dir}/${size}x${size}/apps)
endforeach()

# Manual pages and the package's changelog, compressed as Debian keeps them.
find_program(GZIP gzip REQUIRED)
function(norvane_compressed source name destination)
  set(copy ${CMAKE_BINARY_DIR}/packaging/${name})
  add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${GZIP} -9nf ${copy}
      DEPENDS ${source} VERBATIM)
  set(norvane_generated ${norvane_generated} ${copy}.gz PARENT_SCOPE)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()
norvane_compressed(${PROJECT_SOURCE_DIR}/app/norvane.1 norvane.1 ${CMAKE_INSTALL_MANDIR}/man1)
norvane_compressed(${PROJECT_SOURCE_DIR}/tools/keel/keel.1 keel.1 ${CMAKE_INSTALL_MANDIR}/man1)
configure_file(${norvane_packaging}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.in @ONLY)
norvane_compressed(${CMAKE_BINARY_DIR}/packaging/changelog.in changelog ${norvane_doc_dir})
install(FILES ${norvane_packaging}/copyright DESTINATION ${norvane_doc_dir})
add_custom_target(norvane_install_files ALL DEPENDS ${norvane_generated})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Norvane developers <developers@norvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop records application for a file of people")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Norvane keeps a file of people with its own embedded record store: it\n"
    "browses, changes, reports on and exports the records in a window of its\n"
    "own. The keel tool looks inside a store file and repairs it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link, as Debian names them (dpkg-shlibdeps),
# and Qt's window-system plugins, which Qt loads at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
include(CPack)
