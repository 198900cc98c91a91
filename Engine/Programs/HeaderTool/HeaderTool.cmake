# kestrova_generate_reflection(<target> [MODULE <name>] <header> [<header>...])
#
# Runs the header tool at build time on the headers of <target>, writing <Name>.generated.h and
# <Name>.gen.cpp into ${CMAKE_BINARY_DIR}/Generated/<target>/, which joins the target's include path
# (as do the headers' own folders, which the .gen.cpp includes by name). The package of the classes
# is "/Script/<name>", <name> being the target's name unless MODULE says otherwise.
#
# The .gen.cpp is not compiled on its own: one source of the target includes it at its end, so its
# static objects join that translation unit's in a fixed order. Call it from the folder that
# defines <target>.
set(KESTROVA_HEADER_TOOL ${CMAKE_CURRENT_LIST_DIR}/HeaderTool.py)

function(kestrova_generate_reflection target)
  cmake_parse_arguments(ARG "" "MODULE" "" ${ARGN})
  if(NOT ARG_MODULE)
    set(ARG_MODULE ${target})
  endif()
  if(NOT ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kestrova_generate_reflection(${target}): no headers")
  endif()
  set(out_dir ${CMAKE_BINARY_DIR}/Generated/${target})
  set(headers "")
  set(outputs "")
  set(header_dirs "")
  foreach(header IN LISTS ARG_UNPARSED_ARGUMENTS)
    get_filename_component(header_abs ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${header_abs} NAME_WE)
    get_filename_component(dir ${header_abs} DIRECTORY)
    list(APPEND headers ${header_abs})
    list(APPEND header_dirs ${dir})
    list(APPEND outputs ${out_dir}/${name}.generated.h ${out_dir}/${name}.gen.cpp)
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${KESTROVA_HEADER_TOOL} --module ${ARG_MODULE} --output-dir ${out_dir} ${headers}
    DEPENDS ${KESTROVA_HEADER_TOOL} ${headers}
    COMMENT "Generating reflection code for ${target}"
    VERBATIM)
  # Listed as header-only sources: the target waits for them, and the .gen.cpp is not compiled alone.
  set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE HEADER_FILE_ONLY TRUE)
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PRIVATE ${out_dir} ${header_dirs})
  set(${target}_GENERATED_DIR ${out_dir} PARENT_SCOPE)
endfunction()
