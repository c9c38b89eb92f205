# find_package(Vistrel) gives Vistrel::Vistrel, which a host links, and Vistrel::Platform, which is all that a plug-in
# needs.

include(CMakeFindDependencyMacro)
find_dependency(Boost 1.74)
find_dependency(Threads)

include(${CMAKE_CURRENT_LIST_DIR}/VistrelTargets.cmake)
