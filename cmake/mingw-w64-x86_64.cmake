# Cross-compiles for Windows x64 with Debian's MinGW-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KAVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KAVO_MINGW_TRIPLET}-windres)

# Target libraries come from the MinGW sysroot and the Windows dependency cache; programs (juceaide)
# run on the build machine; JUCE's CMake package is host-independent.
set(CMAKE_FIND_ROOT_PATH /usr/${KAVO_MINGW_TRIPLET} $ENV{KAVO_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian installs JUCE's CMake package below the build machine's multiarch folder, which a Windows
# target does not search.
file(GLOB KAVO_HOST_JUCE_DIRS /usr/lib/*/cmake/JUCE-7.0.5)
if(KAVO_HOST_JUCE_DIRS AND NOT JUCE_DIR)
    list(GET KAVO_HOST_JUCE_DIRS 0 KAVO_HOST_JUCE_DIR)
    set(JUCE_DIR ${KAVO_HOST_JUCE_DIR} CACHE PATH "JUCE's CMake package")
endif()
