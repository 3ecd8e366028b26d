# Compiled-in data: files below Resources/ become byte arrays at build time, so the repository keeps
# the files themselves (a PNG stays a PNG) rather than generated sources.
#
#   kavo_add_resource_data(<target> FILES <file>...)
#
# makes a static library <target> whose header "KavoResources.h" declares, for each file, an array
# KavoResources::<name> and its size KavoResources::<name>Size, <name> being the file name as a C
# identifier (logo.png -> logo_png). A changed file regenerates the source.
set(KAVO_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)

function(kavo_add_resource_data target)
    cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
    set(output_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(header ${output_dir}/KavoResources.h)
    set(source ${output_dir}/KavoResources.cpp)

    set(files)
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(file ${file} ABSOLUTE)
        list(APPEND files ${file})
    endforeach()
    string(REPLACE ";" "|" file_argument "${files}")

    add_custom_command(OUTPUT ${header} ${source}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT_DIR=${output_dir} -DFILES=${file_argument} -P ${KAVO_RESOURCE_SCRIPT}
        DEPENDS ${files} ${KAVO_RESOURCE_SCRIPT}
        COMMENT "Embedding resources for ${target}"
        VERBATIM)

    add_library(${target} STATIC ${source} ${header})
    target_include_directories(${target} PUBLIC ${output_dir})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
