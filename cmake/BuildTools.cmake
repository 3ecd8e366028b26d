# Compiled objects are reused through ccache where it is installed: every build folder of the machine
# (work trees, fresh clones, CI runs) shares one cache. Paths below the repository root are hashed
# relative to it and the working folder is left out of the hash, so a clone in another folder hits the
# objects compiled in this one. Precompiled headers need ccache told that their time stamps and the
# macros they define are part of what it already hashes; its inode cache keeps it from hashing their
# hundreds of megabytes again for every source that uses them.
#
# The cache folder and its size bound are ccache's own settings (CCACHE_DIR, CCACHE_MAXSIZE); the
# project's scripts point them at a bounded folder of their own. KAVO_COMPILER_CACHE=OFF builds without.
option(KAVO_COMPILER_CACHE "Reuse compiled objects through ccache when it is installed" ON)

get_filename_component(KAVO_REPOSITORY_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

if(KAVO_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(KAVO_CCACHE_PROGRAM ccache)
    if(KAVO_CCACHE_PROGRAM)
        set(KAVO_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env
            CCACHE_BASEDIR=${KAVO_REPOSITORY_ROOT}
            CCACHE_NOHASHDIR=1
            CCACHE_INODECACHE=1
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            ${KAVO_CCACHE_PROGRAM})
        set(CMAKE_C_COMPILER_LAUNCHER ${KAVO_COMPILER_LAUNCHER})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${KAVO_COMPILER_LAUNCHER})
    endif()
endif()

# The linker. Linking the sanitizer-instrumented test programs is most of what a rebuild from the cache
# does, and mold does it in a fraction of the system linker's time.
set(KAVO_LINKER "" CACHE STRING "Linker for every program (passed as -fuse-ld=<name>, e.g. mold); empty for the compiler's own")
set(KAVO_LINKER_OPTIONS)
if(KAVO_LINKER)
    set(KAVO_LINKER_OPTIONS -fuse-ld=${KAVO_LINKER})
    add_link_options(${KAVO_LINKER_OPTIONS})
endif()

# GCC collects the garbage of its own heap from a few hundred megabytes on, and on the project's
# sources (0.5 to 1.6 GB at their peak) that costs about a quarter of the compile time. It is told to
# let the heap grow to 2 GB first: the objects are the same, the compiler takes more memory for less
# time.
option(KAVO_COMPILER_HEAP_FOR_SPEED "Let GCC's heap grow to 2 GB before it collects garbage" ON)
if(KAVO_COMPILER_HEAP_FOR_SPEED AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:--param ggc-min-expand=100>"
                        "$<$<COMPILE_LANGUAGE:CXX>:SHELL:--param ggc-min-heapsize=2097152>")
endif()
