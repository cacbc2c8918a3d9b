# pm_add_package(<target> <sources...>)
# Builds a package: a library that LoadPackage loads and UnloadPackage really
# unloads. g++ marks static locals of inline functions and of templates
# STB_GNU_UNIQUE, and the dynamic loader never unloads a library holding such
# a symbol, so a reload would find the old storage; -fno-gnu-unique makes them
# ordinary weak symbols.
function(pm_add_package target)
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE platform_desktop)
  pm_prepare_for_package(${target})
endfunction()

# pm_prepare_for_package(<target>)
# For a static library linked into a package: its code must not carry unique
# symbols either.
function(pm_prepare_for_package target)
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
endfunction()
