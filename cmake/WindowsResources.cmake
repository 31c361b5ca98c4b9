# tovrik_add_windows_resources(TARGET DESCRIPTION text [ICON file.ico] [MANIFEST [DPI_AWARE]])
# On Windows, gives the program TARGET its version information (the project's version), with
# ICON its icon, and with MANIFEST an application manifest (cmake/program.manifest.in: long
# paths, UTF-8 as the active code page; with DPI_AWARE per-monitor DPI awareness, version 2, as
# Qt draws a window), through a resource script made from cmake/program.rc.in. Elsewhere it does
# nothing.
function(tovrik_add_windows_resources target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(R "MANIFEST;DPI_AWARE" "DESCRIPTION;ICON" "" ${ARGN})
    set(TOVRIK_RC_NAME ${target})
    set(TOVRIK_RC_FILE_NAME ${target}.exe)
    set(TOVRIK_RC_DESCRIPTION "${R_DESCRIPTION}")
    if(R_ICON)
        set(TOVRIK_RC_ICON_LINE "1 ICON \"${R_ICON}\"")
    else()
        set(TOVRIK_RC_ICON_LINE "")
    endif()
    set(TOVRIK_RC_DPI_LINES "")
    if(R_DPI_AWARE)
        # Windows 10 1703 and later read dpiAwareness; older ones the per-monitor dpiAware.
        string(CONCAT TOVRIK_RC_DPI_LINES
            "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
            "true/pm</dpiAware>\n"
            "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
            "PerMonitorV2</dpiAwareness>\n")
    endif()
    if(R_MANIFEST)
        set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
        configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${manifest} @ONLY)
        # 1 and 24: CREATEPROCESS_MANIFEST_RESOURCE_ID and RT_MANIFEST.
        set(TOVRIK_RC_MANIFEST_LINE "1 24 \"${manifest}\"")
    else()
        set(TOVRIK_RC_MANIFEST_LINE "")
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${script} @ONLY)
    target_sources(${target} PRIVATE ${script})
    if(R_MANIFEST)
        set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
    endif()
endfunction()
