# Where `cmake --install` puts things, and the Debian package CPack makes of them:
#   lib/lv2/Tarnowick.lv2, lib/vst3/Tarnowick.vst3        the plug-ins, where Linux hosts look
#   bin/tarnowick, bin/tarnowick-render, bin/tarnowick-snapshot
#   share/applications, share/icons/hicolor               the Standalone's menu entry and icon
#   share/doc/tarnowick                                   licences and the README
# The package installs under /usr; a plain `cmake --install` under CMAKE_INSTALL_PREFIX.

# The bundles as the framework built them: the LV2 bundle is the module's folder, the VST3
# bundle two folders above its module (Tarnowick.vst3/Contents/<architecture>/).
install(DIRECTORY "$<TARGET_FILE_DIR:Tarnowick_LV2>/" DESTINATION lib/lv2/Tarnowick.lv2 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<TARGET_FILE_DIR:Tarnowick_VST3>/../../" DESTINATION lib/vst3/Tarnowick.vst3 USE_SOURCE_PERMISSIONS)

install(PROGRAMS "$<TARGET_FILE:Tarnowick_Standalone>" DESTINATION bin RENAME tarnowick)
install(TARGETS tarnowick-render tarnowick-snapshot RUNTIME DESTINATION bin)

install(FILES resources/desktop/tarnowick.desktop DESTINATION share/applications)
install(FILES resources/desktop/tarnowick.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES resources/desktop/tarnowick-256.png DESTINATION share/icons/hicolor/256x256/apps RENAME tarnowick.png)

install(FILES packaging/copyright README.md DESTINATION share/doc/tarnowick)
install(FILES resources/fonts/DejaVu-LICENSE.txt DESTINATION share/doc/tarnowick RENAME display-font-LICENSE.txt)

set(CPACK_PACKAGE_NAME tarnowick)
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic pad synthesiser (LV2, VST3 and Standalone)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tarnowick plays pads, keys, basses and drones from a wave-modulator oscillator,\n"
    "with band-pass filters, an LFO, an arpeggiator and space effects. The package\n"
    "holds the LV2 and VST3 plug-ins, the Standalone application and the\n"
    "command-line renderer and editor snapshot tool.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrune <https://kestrune.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrune.example")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# Library dependencies as dpkg-shlibdeps finds them in the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2, jalv, ardour")
include(CPack)
