# The AI assistant's reference documents: Markdown sources in Resources/references, turned at build
# time into one JSON object that is compiled into the core library.
set(KAVO_REFERENCE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/Resources/references)
set(KAVO_REFERENCE_JSON ${CMAKE_CURRENT_BINARY_DIR}/generated/reference_documents.json)
set(KAVO_REFERENCE_CPP ${CMAKE_CURRENT_BINARY_DIR}/generated/ReferenceDocumentsData.cpp)
file(GLOB KAVO_REFERENCE_DOCUMENTS CONFIGURE_DEPENDS ${KAVO_REFERENCE_SOURCE_DIR}/*.md)

add_custom_command(
    OUTPUT ${KAVO_REFERENCE_CPP} ${KAVO_REFERENCE_JSON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${KAVO_REFERENCE_SOURCE_DIR} -DJSON_OUTPUT=${KAVO_REFERENCE_JSON}
            -DCPP_OUTPUT=${KAVO_REFERENCE_CPP} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedReferenceDocuments.cmake
    DEPENDS ${KAVO_REFERENCE_DOCUMENTS} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedReferenceDocuments.cmake
    COMMENT "Embedding the AI reference documents"
    VERBATIM)

target_sources(kavo_core PRIVATE ${KAVO_REFERENCE_CPP})
