# What `cmake --install` gives: the two libraries, their headers, the plug-in SDK under include/Vistrel/sdk, and the
# package that finds them with vistrel_add_plugin.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(header_dir ${CMAKE_INSTALL_INCLUDEDIR}/Vistrel)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vistrel)

set_target_properties(Vistrel PROPERTIES INSTALL_RPATH $ORIGIN)
set_target_properties(VistrelPlatform PROPERTIES EXPORT_NAME Platform)
install(TARGETS Vistrel VistrelPlatform EXPORT VistrelTargets INCLUDES DESTINATION ${header_dir} ${header_dir}/sdk)
install(TARGETS VistrelSDK EXPORT VistrelTargets INCLUDES DESTINATION ${header_dir}/sdk)
install(DIRECTORY include/ platform/ sdk DESTINATION ${header_dir} FILES_MATCHING PATTERN *.h)

install(EXPORT VistrelTargets NAMESPACE Vistrel:: DESTINATION ${package_dir})
write_basic_package_version_file(VistrelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/VistrelConfig.cmake cmake/VistrelPlugin.cmake ${PROJECT_BINARY_DIR}/VistrelConfigVersion.cmake
        DESTINATION ${package_dir})
