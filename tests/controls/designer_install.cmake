# The Designer plugin installs only as its own component, into Qt's plugin folder under the
# prefix, and the install tells how Designer finds it under a prefix other than Qt's; a plain
# install (what the package holds) leaves it out.
# cmake -DBUILD=<build folder> -DPLUGINS=<Qt's plugin folder, relative> -DSCRATCH=<folder> -P this
# The installs go into a folder of this run's own under SCRATCH, removed at the end, so that
# runs side by side never install into one folder.
string(RANDOM LENGTH 16 run)
set(OUT ${SCRATCH}/designer-install-${run})
macro(fail)
    file(REMOVE_RECURSE ${OUT})
    message(FATAL_ERROR "${ARGN}")
endmacro()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/plain
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    fail("the plain install failed")
endif()
file(GLOB_RECURSE stray ${OUT}/plain/*designer*)
if(stray)
    fail("a plain install holds the Designer plugin: ${stray}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/dev
    --component designer-plugin
    RESULT_VARIABLE failed OUTPUT_VARIABLE said)
if(failed)
    fail("the designer-plugin install failed")
endif()
if(NOT EXISTS ${OUT}/dev/${PLUGINS}/designer/libtovrikdesignerplugins.so)
    fail("no plugin in ${OUT}/dev/${PLUGINS}/designer")
endif()
file(GLOB_RECURSE installed RELATIVE ${OUT}/dev ${OUT}/dev/*)
if(NOT installed STREQUAL "${PLUGINS}/designer/libtovrikdesignerplugins.so")
    fail("the component holds more than the plugin: ${installed}")
endif()
string(FIND "${said}" "QT_PLUGIN_PATH=${OUT}/dev/${PLUGINS} designer" hint)
if(hint EQUAL -1)
    fail("the install does not say how Designer finds the plugin:\n${said}")
endif()
file(REMOVE_RECURSE ${OUT})
