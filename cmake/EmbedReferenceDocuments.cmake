# Turns the reference documents (Markdown, one file per document, first line "# <title>") into the
# compiled-in JSON object: titles as member names in file-name order, texts as JSON strings, in the
# multi-line layout with CRLF line ends and two-blank indentation. Run with cmake -P:
#   -DSOURCE_DIR=<folder of the .md files> -DJSON_OUTPUT=<file> -DCPP_OUTPUT=<file>
cmake_minimum_required(VERSION 3.22)

file(GLOB documents "${SOURCE_DIR}/*.md")
list(SORT documents)
if(NOT documents)
    message(FATAL_ERROR "No reference documents found in ${SOURCE_DIR}")
endif()

set(json "{")
set(separator "\r\n")
foreach(document IN LISTS documents)
    file(READ "${document}" text)
    string(REPLACE "\r" "" text "${text}")

    # Only printable ASCII, tabs and line feeds: the escaping below covers exactly those.
    string(REGEX MATCH "[^\n\t -~]" unexpected "${text}")
    if(NOT unexpected STREQUAL "")
        message(FATAL_ERROR "${document}: only printable ASCII text is allowed")
    endif()

    string(FIND "${text}" "\n" firstLineEnd)
    if(firstLineEnd LESS 3)
        message(FATAL_ERROR "${document}: the first line must be '# <title>'")
    endif()
    string(SUBSTRING "${text}" 0 ${firstLineEnd} heading)
    if(NOT heading MATCHES "^# ([^\"\\\\]+)$")
        message(FATAL_ERROR "${document}: the first line must be '# <title>'")
    endif()
    set(title "${CMAKE_MATCH_1}")

    math(EXPR bodyStart "${firstLineEnd} + 1")
    string(SUBSTRING "${text}" ${bodyStart} -1 body)
    string(REGEX REPLACE "^\n+" "" body "${body}")
    string(REGEX REPLACE "\n+$" "" body "${body}")

    string(REPLACE "\\" "\\\\" body "${body}")
    string(REPLACE "\"" "\\\"" body "${body}")
    string(REPLACE "\t" "\\t" body "${body}")
    string(REPLACE "\n" "\\n" body "${body}")

    string(APPEND json "${separator}  \"${title}\": \"${body}\"")
    set(separator ",\r\n")
endforeach()
string(APPEND json "\r\n}")

file(WRITE "${JSON_OUTPUT}" "${json}")

file(READ "${JSON_OUTPUT}" bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")

file(WRITE "${CPP_OUTPUT}"
     "// Generated from Resources/references by cmake/EmbedReferenceDocuments.cmake. Do not edit.\n"
     "#include \"ai/ReferenceDocumentsData.h\"\n\n"
     "namespace ReferenceDocumentsData\n{\n"
     "const char json[] = {\n${bytes}0};\n"
     "const int jsonSize = ${byteCount};\n"
     "} // namespace ReferenceDocumentsData\n")
