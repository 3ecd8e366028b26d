# Script mode (cmake -P): writes KavoResources.h and KavoResources.cpp into OUTPUT_DIR, one byte array
# per file of FILES (a "|"-separated list). Called by kavo_add_resource_data.
string(REPLACE "|" ";" files "${FILES}")

# Twenty bytes a line (CMake's regular expressions have no repeat counts).
set(row "")
foreach(i RANGE 1 20)
    string(APPEND row "0x[0-9a-f][0-9a-f],")
endforeach()

set(declarations "")
set(definitions "")
foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER ${name} symbol)
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    if(size EQUAL 0)
        set(bytes "0x00,")
    else()
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
    endif()
    string(APPEND declarations
        "extern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}Size;\n")
    string(APPEND definitions
        "const unsigned char ${symbol}[] = {\n    ${bytes}\n};\nconst std::size_t ${symbol}Size = ${size};\n")
endforeach()

file(WRITE ${OUTPUT_DIR}/KavoResources.h
    "// Generated from the files below Resources/ by the build; do not edit.\n#pragma once\n\n"
    "#include <cstddef>\n\nnamespace KavoResources\n{\n${declarations}}\n")
file(WRITE ${OUTPUT_DIR}/KavoResources.cpp
    "// Generated from the files below Resources/ by the build; do not edit.\n"
    "#include \"KavoResources.h\"\n\nnamespace KavoResources\n{\n${definitions}}\n")
