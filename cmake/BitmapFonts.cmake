# tovrik_bitmap_fonts_beside(TARGET FOLDER)
# On Windows, where no system folder holds the X11 misc-fixed fonts, the program TARGET takes
# them with it: they are copied from TOVRIK_BITMAP_FONT_SOURCE_DIR (Debian's xfonts-base puts
# them in /usr/share/fonts/X11/misc) into FOLDER beside the program in the build tree, where the
# tests run it, and `cmake --install` puts them into the same folder beside the installed
# program. The fonts are in the public domain ("Public domain font. Share and enjoy.", X.Org's
# font-misc-misc), so they may go with the program as they are.
set(TOVRIK_BITMAP_FONT_SOURCE_DIR /usr/share/fonts/X11/misc CACHE PATH
    "Where the build takes the misc-fixed fonts (4x6.pcf.gz ...) that go with tvk on Windows")

# The strikes that tvk layout draws with, one file a pixel height (typeset/freetypefont.cpp).
set(TOVRIK_BITMAP_FONT_FILES
    4x6.pcf.gz 5x7.pcf.gz 5x8.pcf.gz 6x9.pcf.gz 6x10.pcf.gz 6x12.pcf.gz 6x13.pcf.gz
    7x14.pcf.gz 9x15.pcf.gz 9x18.pcf.gz 10x20.pcf.gz)

function(tovrik_bitmap_fonts_beside target folder)
    # Beside the program: a generator for several configurations puts it in one more folder.
    set(copy_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
        string(APPEND copy_dir /$<CONFIG>)
    endif()
    string(APPEND copy_dir /${folder})
    set(sources "")
    set(copies "")
    foreach(font IN LISTS TOVRIK_BITMAP_FONT_FILES)
        set(source ${TOVRIK_BITMAP_FONT_SOURCE_DIR}/${font})
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "No ${source} to put beside ${target}: install Debian's "
                                "xfonts-base (scripts/install-deps --windows) or set "
                                "TOVRIK_BITMAP_FONT_SOURCE_DIR to a folder of the misc-fixed "
                                "fonts, or build with -DTOVRIK_LAYOUT=OFF")
        endif()
        list(APPEND sources ${source})
        list(APPEND copies ${copy_dir}/${font})
    endforeach()
    add_custom_command(OUTPUT ${copies}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${copy_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${copy_dir}
        DEPENDS ${sources}
        COMMENT "Copying the misc-fixed fonts beside ${target}"
        VERBATIM)
    add_custom_target(${target}-fonts ALL DEPENDS ${copies})
    add_dependencies(${target} ${target}-fonts)
    install(FILES ${sources} DESTINATION ${CMAKE_INSTALL_BINDIR}/${folder})
endfunction()
