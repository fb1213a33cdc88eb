# The browser face's WebAssembly module: the drill, the forms and the window
# rules behind a small C interface (module.cpp; json.cpp writes what it
# returns), built three times from the same objects:
#   jiajian.js + jiajian.wasm   for a page served over HTTP;
#   jiajian-single.js           the same with the wasm inlined, for a page
#                               opened from a file (file:// cannot fetch it);
#   jiajian-node.js             the same for node, which the build runs to
#                               write the forms and the drill's texts into
#                               the page (page_data.js).
# All are ES5 factories: createJiajian(options) gives a promise of the
# module, whose ccall/cwrap call the jj_ functions.
add_library(jiajian_web_module OBJECT ${CMAKE_CURRENT_LIST_DIR}/module.cpp ${CMAKE_CURRENT_LIST_DIR}/json.cpp)
target_link_libraries(jiajian_web_module PUBLIC jiajian_rules jiajian_logic jiajian_forms jiajian_runtime)

set(jiajian_web_link_options
    -Oz
    -sMODULARIZE=1
    -sEXPORT_NAME=createJiajian
    -sENVIRONMENT=web
    -sFILESYSTEM=0
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString)

add_executable(jiajian_web $<TARGET_OBJECTS:jiajian_web_module>)
target_link_libraries(jiajian_web PRIVATE jiajian_rules jiajian_logic jiajian_forms jiajian_runtime)
target_link_options(jiajian_web PRIVATE ${jiajian_web_link_options})
set_target_properties(jiajian_web PROPERTIES OUTPUT_NAME jiajian SUFFIX .js)

add_executable(jiajian_web_single $<TARGET_OBJECTS:jiajian_web_module>)
target_link_libraries(jiajian_web_single PRIVATE jiajian_rules jiajian_logic jiajian_forms jiajian_runtime)
target_link_options(jiajian_web_single PRIVATE ${jiajian_web_link_options} -sSINGLE_FILE=1)
set_target_properties(jiajian_web_single PROPERTIES OUTPUT_NAME jiajian-single SUFFIX .js)

add_executable(jiajian_web_node $<TARGET_OBJECTS:jiajian_web_module>)
target_link_libraries(jiajian_web_node PRIVATE jiajian_rules jiajian_logic jiajian_forms jiajian_runtime)
target_link_options(jiajian_web_node PRIVATE ${jiajian_web_link_options} -sENVIRONMENT=node -sSINGLE_FILE=1)
set_target_properties(jiajian_web_node PROPERTIES OUTPUT_NAME jiajian-node SUFFIX .js)

# Where the page's build finds them.
set(JIAJIAN_WEB_MODULE_JS $<TARGET_FILE:jiajian_web> CACHE INTERNAL "")
set(JIAJIAN_WEB_MODULE_WASM $<TARGET_FILE_DIR:jiajian_web>/jiajian.wasm CACHE INTERNAL "")
set(JIAJIAN_WEB_MODULE_SINGLE_JS $<TARGET_FILE:jiajian_web_single> CACHE INTERNAL "")
set(JIAJIAN_WEB_MODULE_NODE_JS $<TARGET_FILE:jiajian_web_node> CACHE INTERNAL "")
