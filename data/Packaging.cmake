# The Debian packages of Tavrenne, made by `cpack` in the build folder:
#
#   cmake --build build && (cd build && cpack)
#
# Include this from the top-level CMakeLists.txt after every install rule,
# since CPack packs what those rules install.

set(TAVRENNE_PACKAGE_MAINTAINER "Tavrenne developers <tavrenne@example.org>"
    CACHE STRING "Maintainer field of the Debian package: \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrenne)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrenne developers")
set(CPACK_PACKAGE_CONTACT "${TAVRENNE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Two packages, one for each install component: tavrenne-codes, the command
# line program alone, which needs only libc and libstdc++, so that a build
# server or a container has it without a desktop; and tavrenne, the window,
# which depends on it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL window codes)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tavrenne)
set(CPACK_DEBIAN_CODES_PACKAGE_NAME tavrenne-codes)

# Each package's description starts with its own summary line. CPack would
# put CPACK_PACKAGE_DESCRIPTION_SUMMARY before both; IGNORE is a false
# constant to the check it makes of it, so it puts none. No double quotes in
# here: CPack does not carry them through intact.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY IGNORE)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
"ELF hash codes of names
Tavrenne is a small desktop program for developers who need the ELF hash
codes of names: the 32-bit symbol hash of the System V ABI. Type a name,
ask for its code, and get one line in a sorted list, such as
printf = $077905A6 with the hash as eight upper-case hex digits. An
All Caps option capitalises ASCII letters first; the list can be cleared
and saved as a plain text file with CR LF line endings.
.
The command line program, tavrenne-codes, comes in a package of its own.")
set(CPACK_DEBIAN_CODES_DESCRIPTION
"ELF hash codes of names, on the command line
tavrenne-codes prints the ELF hash codes of names, the 32-bit symbol hash
of the System V ABI, as the lines that the desktop program Tavrenne lists,
such as printf = $077905A6: for names given as arguments or read from
standard input, one per line, for scripts and long lists. The lines can be
sorted as Tavrenne sorts them, found by their code, or saved as its Save
writes them. It needs no desktop.")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRENNE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps finds the libraries each program links (Qt, libstdc++,
# libc); the packages named here are added to what it finds. The window's
# fonts are looked up at run time, and so is the plugin that draws its icon
# from SVG (packaged apart from Qt 6.7.2-5 on, with the library before), so
# no linking shows those needs. fontconfig resolves "MS Sans Serif"
# to its default sans-serif face, DejaVu Sans; with Liberation alone, which
# meets fontconfig's own dependency, it falls back to Liberation Mono.
# "Courier New" becomes Liberation Mono, of the same metrics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
    "tavrenne-codes (= ${CPACK_PACKAGE_VERSION}), fonts-dejavu-core, fonts-liberation, qt6-svg-plugins | libqt6svg6 (<< 6.7.2-5~)")
# Qt's X11 platform plugin comes with libqt6gui6; qt6-wayland runs the window
# natively on a Wayland desktop. qt6-translations-l10n has Qt's own texts (the
# save dialog's, the context menus') in the user's language; without it they
# are English.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

# The time in the package is not the time it is made (data/PackageTime.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageTime.cmake)
set(CPACK_TAVRENNE_SOURCE_DIR ${PROJECT_SOURCE_DIR})

include(CPack)
