# `cpack -G DEB` in a build folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr makes orx_VERSION_ARCH.deb from the install
# rules. The library dependencies are read off the binaries by
# dpkg-shlibdeps, and the binaries are stripped as Debian packages ship them.

set(CPACK_PACKAGE_NAME orx)
set(CPACK_PACKAGE_VENDOR "ORX maintainers")
set(CPACK_PACKAGE_CONTACT "ORX maintainers <maintainers@users.noreply.c-seed-29358968.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven explorer of the Mandelbrot set")
# CPack puts the summary first and indents these lines; an empty line
# becomes the " ." of a control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"ORX shows the Mandelbrot set on a 640 x 480, 256-colour screen and zooms
into it from the overview of the whole set down to the end of 80-bit
extended precision. Every picture of 401 x 401 points is kept as a file of
its own with a link to the picture it was zoomed from, so that a picture is
shown again without being computed again and can be traced back to the
overview.

The package holds the explorer, orx, and orxtool, which computes, describes
and exports pictures from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
