# tovrik_spng_from_source(TARGET)
# Built for Windows from Linux, libspng is compiled from Debian's source package (unpacked by
# scripts/install-deps --windows into TOVRIK_SPNG_SOURCE_DIR) with the cross compiler and the
# cross build's zlib (ZLIB::ZLIB, found first), as a static library named TARGET. It is compiled
# without our warning flags (it is not our code). Used by cmake/Dependencies.cmake.
enable_language(C)
set(TOVRIK_SPNG_SOURCE_DIR /usr/local/src/libspng CACHE PATH "libspng sources to build")

function(tovrik_spng_from_source target)
    if(TARGET ${target})
        return()
    endif()
    set(source ${TOVRIK_SPNG_SOURCE_DIR}/spng)
    if(NOT EXISTS ${source}/spng.c)
        message(FATAL_ERROR "No libspng in ${TOVRIK_SPNG_SOURCE_DIR}: run "
                            "scripts/install-deps --windows, or set TOVRIK_SPNG_SOURCE_DIR")
    endif()
    string(MAKE_C_IDENTIFIER "${target}" library)
    add_library(${library} STATIC ${source}/spng.c)
    set_target_properties(${library} PROPERTIES COMPILE_OPTIONS "" C_STANDARD 99)
    target_compile_definitions(${library} PUBLIC SPNG_STATIC)
    target_include_directories(${library} SYSTEM PUBLIC ${source})
    target_link_libraries(${library} PRIVATE ZLIB::ZLIB)
    if(NOT library STREQUAL target)
        add_library(${target} ALIAS ${library})
    endif()
endfunction()
