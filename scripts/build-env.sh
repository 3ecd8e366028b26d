# Sourced by the build scripts: one compiler cache for every build of the machine, and build folders
# configured for Ninja.
#
# The cache is ccache's, in a folder of the project's own with a size bound; CCACHE_DIR and
# CCACHE_MAXSIZE, when set, replace both. The build records where the cache's paths are relative to
# (cmake/BuildTools.cmake), so clones in other folders share the objects.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kavo/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"

# kavo_configure <source folder> <build folder> <cmake arguments...>
# Configures with Ninja. A build folder that another generator configured is started afresh, since
# CMake cannot change the generator of a folder.
kavo_configure() {
    local source="$1" build="$2"
    shift 2
    if [[ -f "$build/CMakeCache.txt" ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
        echo "Reconfiguring $build for Ninja"
        rm -rf "$build"
    fi
    cmake -G Ninja -S "$source" -B "$build" "$@"
}

# kavo_cache_snapshot <file>: keeps the cache's counters; kavo_cache_report <file> prints what the
# builds since then found in the cache.
kavo_cache_snapshot() {
    command -v ccache >/dev/null || return 0
    ccache --print-stats >"$1" 2>/dev/null || true
}
kavo_cache_report() {
    command -v ccache >/dev/null && [[ -f "$1" ]] || return 0
    ccache --print-stats 2>/dev/null | awk -v before="$1" '
        BEGIN { while ((getline line < before) > 0) { split(line, f, "\t"); start[f[1]] = f[2] } }
        { now[$1] = $2 }
        END {
            hits = now["direct_cache_hit"] + now["preprocessed_cache_hit"] - start["direct_cache_hit"] - start["preprocessed_cache_hit"]
            misses = now["cache_miss"] - start["cache_miss"]
            total = hits + misses
            printf "Compiler cache: %d of %d compilations found in the cache (%.1f%%), %d compiled; cache %.2f GB in %s\n",
                hits, total, total ? 100 * hits / total : 0, misses, now["cache_size_kibibyte"] / 1048576, ENVIRON["CCACHE_DIR"]
        }'
}
