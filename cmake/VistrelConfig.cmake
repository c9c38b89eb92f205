# find_package(Vistrel) gives Vistrel::Vistrel, which a host links, and with it Vistrel::Platform, the platform layer
# that it stands on. A plug-in links to neither: it takes Vistrel::SDK, which holds the folder of the SDK's headers and
# no library, through vistrel_add_plugin.

include(CMakeFindDependencyMacro)
find_dependency(Boost 1.74)
find_dependency(Threads)

include(${CMAKE_CURRENT_LIST_DIR}/VistrelTargets.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VistrelPlugin.cmake)
