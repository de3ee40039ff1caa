# Install rules and the CMake package config; debian/ makes the Debian
# packages from them.
#
# Another program finds the libraries with find_package(okikaeru) and links
# okikaeru::gen (the toolbox), which brings the layers it runs over:
# okikaeru::dos (the emulated MS-DOS), okikaeru::host (Linux) and
# okikaeru::pc98 (the emulated machine), over okikaeru::shiftjis.
# okikaeru::posix, the name those three had together, stays for programs
# that link it.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OKIKAERU_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/okikaeru)
set(OKIKAERU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/okikaeru)

set_target_properties(toolbox PROPERTIES EXPORT_NAME gen OUTPUT_NAME okikaeru_gen)
set_target_properties(shiftjis PROPERTIES OUTPUT_NAME okikaeru_shiftjis)
set_target_properties(pc98 PROPERTIES OUTPUT_NAME okikaeru_pc98)
set_target_properties(host PROPERTIES OUTPUT_NAME okikaeru_host)
set_target_properties(dos PROPERTIES OUTPUT_NAME okikaeru_dos)
add_library(okikaeru_posix INTERFACE)
target_link_libraries(okikaeru_posix INTERFACE dos host pc98)
set_target_properties(okikaeru_posix PROPERTIES EXPORT_NAME posix)
set_target_properties(okikaeru_error PROPERTIES EXPORT_NAME error)

install(TARGETS okikaeru RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS toolbox shiftjis pc98 host dos okikaeru_posix okikaeru_error
  EXPORT okikaeruTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${OKIKAERU_INCLUDE_DIR})

# Every header of the installed libraries' folders, so that a new header is
# installed without a change here.
foreach(folder error shiftjis pc98 host dos toolbox)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/
    DESTINATION ${OKIKAERU_INCLUDE_DIR}/${folder}
    FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT okikaeruTargets
  NAMESPACE okikaeru::
  DESTINATION ${OKIKAERU_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/okikaeruConfig.cmake.in
  ${PROJECT_BINARY_DIR}/okikaeruConfig.cmake
  INSTALL_DESTINATION ${OKIKAERU_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/okikaeruConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/okikaeruConfig.cmake
  ${PROJECT_BINARY_DIR}/okikaeruConfigVersion.cmake
  DESTINATION ${OKIKAERU_CMAKE_DIR})

# The licence beside the installed files, under the name Debian gives it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The completion of the long options for bash, where bash-completion looks
# for it.
install(FILES ${PROJECT_SOURCE_DIR}/completion/okikaeru
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
