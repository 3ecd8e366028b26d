# A window source spends most of its compile time reading the JUCE module headers. Precompiled once per
# target, they save the Windows build (MinGW, Release) about 40% of such a source's time and cost a
# source that reads only juce_core nothing. In the sanitizer builds the code generation dominates and
# loading the 300 MB precompiled header costs a light source as much as it saves a heavy one, so there
# the option is off by default. The core library has its own; the test programs share the test
# harness's, whose flags they inherit unchanged. With the option off every source compiles from its own
# includes (which is how a missing include shows).
set(KAVO_PRECOMPILE_HEADERS_DEFAULT OFF)
if(WIN32)
    set(KAVO_PRECOMPILE_HEADERS_DEFAULT ON)
endif()
option(KAVO_PRECOMPILE_HEADERS "Precompile the JUCE module headers for the project's targets" ${KAVO_PRECOMPILE_HEADERS_DEFAULT})

set(KAVO_PRECOMPILED_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_audio_devices/juce_audio_devices.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>)

# kavo_precompile_juce(<target> [FIRST <header>...]): <target> gets the precompiled JUCE headers of its
#   own; FIRST names headers that every source of the target must see ahead of everything else (without
#   precompiled headers they are included with -include).
# kavo_precompile_juce(<target> REUSE_FROM <other>): <target> uses <other>'s, compiled with the same flags.
function(kavo_precompile_juce target)
    cmake_parse_arguments(ARG "" "REUSE_FROM" "FIRST" ${ARGN})
    if(NOT KAVO_PRECOMPILE_HEADERS)
        foreach(header ${ARG_FIRST})
            target_compile_options(${target} PUBLIC -include ${header})
        endforeach()
    elseif(ARG_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
    else()
        # A header forced in ahead of the precompiled one would make the compiler refuse it.
        target_precompile_headers(${target} PRIVATE ${ARG_FIRST} ${KAVO_PRECOMPILED_HEADERS})
    endif()
endfunction()
