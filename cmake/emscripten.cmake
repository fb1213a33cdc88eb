# Settings for the browser build (the "web" preset, emscripten's toolchain).
include_guard(GLOBAL)

# emcc's optimiser runs under node and needs Debian's acorn, which node finds
# only through NODE_PATH; every link goes through this launcher, so a plain
# `cmake --build` works as well as the preset.
set(JIAJIAN_NODE_PATH /usr/share/nodejs CACHE PATH "Where node finds acorn for emcc's optimiser (Debian: node-acorn)")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${JIAJIAN_NODE_PATH})

# The test programs run under node (CMAKE_CROSSCOMPILING_EMULATOR). Node 20
# has a global fetch, which emscripten 3.1 then uses to load the wasm from a
# path and fails: --no-experimental-fetch turns it off. Only the node program
# is kept from another setting: emcmake's --experimental-wasm-threads makes
# node 20 exit.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 jiajian_node)
    if(jiajian_node MATCHES "node(js)?$" AND NOT "--no-experimental-fetch" IN_LIST CMAKE_CROSSCOMPILING_EMULATOR)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${jiajian_node} --no-experimental-fetch CACHE FILEPATH
            "Runs the test programs (node)" FORCE)
    endif()
endif()
