# Debug information of the Debug and sanitizer builds. Sanitizer reports and the stack traces tests save
# need line tables only (-g1); full information (-g, for a debugger) makes the compiler emit several times
# as much for every source, and with precompiled headers even more. The test command asks for -g1.
set(KAVO_DEBUG_INFO "-g" CACHE STRING "Debug information of Debug and sanitizer builds: -g, or -g1 for line tables")
set(CMAKE_C_FLAGS_DEBUG "${KAVO_DEBUG_INFO}")
set(CMAKE_CXX_FLAGS_DEBUG "${KAVO_DEBUG_INFO}")

# Applies the KAVO_SANITIZE list (for example "address,undefined" or "thread") to a target.
function(kavo_sanitize target)
    if(KAVO_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${KAVO_SANITIZE} -fno-omit-frame-pointer ${KAVO_DEBUG_INFO})
        target_link_options(${target} PUBLIC -fsanitize=${KAVO_SANITIZE})
        if(KAVO_SANITIZE MATCHES "undefined")
            target_compile_options(${target} PRIVATE -fno-sanitize-recover=undefined)
        endif()
    endif()
endfunction()
