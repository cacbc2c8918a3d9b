# pm_include_root(<target>)
# Makes the headers of the current folder includable as "<folder>/<header>"
# by the target and the targets that link it, and by no one else. The target
# gets an include root of its own holding one link, named after the folder,
# so a part that does not link the target does not find its headers: an
# include against the arrows fails to compile instead of hiding in the build.
function(pm_include_root target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
