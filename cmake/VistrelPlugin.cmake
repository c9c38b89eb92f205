# vistrel_add_plugin(NAME SOURCE...) makes a plug-in: a module in plain C that sees the headers of Vistrel::SDK and links
# to nothing of ours. The same in Vistrel's own build and in a project that finds the installed package.
function(vistrel_add_plugin name)
    add_library(${name} MODULE ${ARGN})
    set_target_properties(${name} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden)
    target_link_libraries(${name} PRIVATE Vistrel::SDK Threads::Threads)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
endfunction()
