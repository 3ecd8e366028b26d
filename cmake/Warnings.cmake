# The project's own code, tests and benchmarks build with JUCE's recommended warnings, and a warning
# fails the build. JUCE's and other libraries' headers are system headers to them (see JuceStatic.cmake).
function(kavo_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    target_compile_options(${target} PRIVATE -Werror)
endfunction()
