# tovrik_host_headers(FOLDER TARGET)
# Built for Windows from Linux, a header-only library comes from the Linux package's headers:
# TARGET (an interface library, named as the library's own CMake package names it, such as
# nlohmann_json::nlohmann_json or CLI11::CLI11) gets /usr/include/FOLDER on its include path,
# and nothing else of /usr/include, whose C library and system headers are not the cross
# compiler's. The folder is reached through a link in the build tree:
#
#   tovrik_host_headers(nlohmann nlohmann_json::nlohmann_json)   # #include <nlohmann/json.hpp>
#   tovrik_host_headers(CLI CLI11::CLI11)                         # #include <CLI/CLI.hpp>
#
# TOVRIK_HOST_INCLUDE_DIR (default /usr/include) is where the folders are looked for.
set(TOVRIK_HOST_INCLUDE_DIR /usr/include CACHE PATH
    "Where a cross build finds the host's header-only libraries")

function(tovrik_host_headers folder target)
    if(TARGET ${target})
        return()
    endif()
    set(source ${TOVRIK_HOST_INCLUDE_DIR}/${folder})
    if(NOT IS_DIRECTORY ${source})
        message(FATAL_ERROR "No ${source} for ${target}: run scripts/install-deps --windows")
    endif()
    set(include_dir ${CMAKE_BINARY_DIR}/host-headers/${folder})
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${source} ${include_dir}/${folder} SYMBOLIC)
    string(MAKE_C_IDENTIFIER "host_headers_${folder}" library)
    add_library(${library} INTERFACE)
    # A system folder: the library's own warnings are not ours.
    target_include_directories(${library} SYSTEM INTERFACE ${include_dir})
    add_library(${target} ALIAS ${library})
endfunction()
