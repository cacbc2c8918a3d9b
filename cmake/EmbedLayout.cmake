# embed_layout(<target> <symbol> <file>)
# Compiles a layout description into <target> as
#   extern const std::string_view <symbol>;
# so that the form's class reads it from its own binary.
function(embed_layout target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedLayoutScript.cmake
    DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/cmake/EmbedLayoutScript.cmake
    COMMENT "Embedding layout ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()
