# JUCE is compiled once into one static library that the app, the tests and the benchmarks link.
add_library(kavo_juce STATIC)

# JUCE's recommended optimisation flags (-O0 for Debug, -O3 for Release), with the project's own level of
# debug information (Sanitizers.cmake) in place of its fixed -g.
add_library(kavo_config_flags INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(kavo_config_flags INTERFACE "$<$<CONFIG:Debug>:${KAVO_DEBUG_INFO};-O0>" $<$<CONFIG:Release>:-O3>)
else()
    target_link_libraries(kavo_config_flags INTERFACE juce::juce_recommended_config_flags)
endif()

target_link_libraries(kavo_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    PUBLIC
        kavo_config_flags
        kavo_system_codecs)

target_compile_definitions(kavo_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_APPLICATION_NAME_STRING="KAVO AI"
        JUCE_APPLICATION_VERSION_STRING="0.8.2"
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        # The app reads and writes no FLAC or Ogg audio: leaving those codecs out keeps their libraries
        # from being loaded at every start.
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0)

# Consumers see the same definitions and include folders as the modules were compiled with; the
# module headers are system headers to them, so the project's strict warnings cover its own code only.
set_target_properties(kavo_juce PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS "$<TARGET_PROPERTY:kavo_juce,COMPILE_DEFINITIONS>"
    INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:kavo_juce,INCLUDE_DIRECTORIES>"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:kavo_juce,INCLUDE_DIRECTORIES>"
    POSITION_INDEPENDENT_CODE ON)

if(KAVO_SANITIZE AND KAVO_SANITIZE_JUCE)
    target_compile_options(kavo_juce PRIVATE -fsanitize=${KAVO_SANITIZE} -O1 ${KAVO_DEBUG_INFO})
    target_link_options(kavo_juce PUBLIC -fsanitize=${KAVO_SANITIZE})
endif()
