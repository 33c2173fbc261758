# vcl_add_resource(<target> <NAME> <file>)
# Compiles <file> into <target> as a named resource, the way a resource
# script links a form description into the executable. The bytes are
# generated at build time, so edits to <file> need no re-configure.
function(vcl_add_resource target name file)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_file.cmake)
  get_filename_component(abs ${file} ABSOLUTE)
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resource_${id}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DOUTPUT=${out} -DNAME=${name}
            -P ${script}
    DEPENDS ${abs} ${script}
    COMMENT "Embedding resource ${name} from ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
