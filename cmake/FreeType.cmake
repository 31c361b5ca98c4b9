# tovrik_freetype_from_source(TARGET)
# Built for Windows from Linux, FreeType is compiled from Debian's source package (unpacked by
# scripts/install-deps --windows into TOVRIK_FREETYPE_SOURCE_DIR, with Debian's patches applied)
# with the cross compiler, through FreeType's own CMake build, as a static library that TARGET
# (an alias, named as CMake's FindFreetype names it: Freetype::Freetype) stands for. It has the
# cross build's zlib, for the gzip-compressed PCF fonts, and nothing of bzip2, libpng, HarfBuzz
# or Brotli: the bitmap fonts need none of them, and an outline font given with --font is drawn
# without them. It is compiled without our warning flags (it is not our code) and installs
# nothing (it is linked into the program).
set(TOVRIK_FREETYPE_SOURCE_DIR /usr/local/src/freetype CACHE PATH "FreeType sources to build")

function(tovrik_freetype_from_source target)
    if(TARGET ${target})
        return()
    endif()
    if(NOT EXISTS ${TOVRIK_FREETYPE_SOURCE_DIR}/CMakeLists.txt
       OR NOT EXISTS ${TOVRIK_FREETYPE_SOURCE_DIR}/src/pcf/pcf.c)
        message(FATAL_ERROR "No FreeType in ${TOVRIK_FREETYPE_SOURCE_DIR}: run "
                            "scripts/install-deps --windows, or set TOVRIK_FREETYPE_SOURCE_DIR")
    endif()
    # FreeType's build asks for these with option(), under the old policy that lets only cache
    # entries stand in for it.
    set(FT_REQUIRE_ZLIB ON CACHE BOOL "" FORCE)
    foreach(dependency BZIP2 PNG HARFBUZZ BROTLI)
        set(FT_DISABLE_${dependency} ON CACHE BOOL "" FORCE)
    endforeach()
    set(SKIP_INSTALL_ALL ON)
    set(BUILD_SHARED_LIBS OFF)
    get_directory_property(our_options COMPILE_OPTIONS)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
    add_subdirectory(${TOVRIK_FREETYPE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/freetype
                     EXCLUDE_FROM_ALL SYSTEM)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${our_options}")
    add_library(${target} ALIAS freetype)
endfunction()
