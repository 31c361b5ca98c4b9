# The hardening flags the distribution builds its packages with, as dpkg-buildflags gives them
# with every hardening feature on (stack protector, _FORTIFY_SOURCE, format checks, full RELRO
# with immediate binding), for every target. The optimisation and debug flags stay the build
# type's. Left out where they cannot apply: the sanitizer and fuzzing builds (ASan replaces the
# fortified functions) and Windows; _FORTIFY_SOURCE needs an optimised build, so a Debug build
# goes without it.
option(TOVRIK_DISTRIBUTION_FLAGS "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
find_program(TOVRIK_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TOVRIK_DISTRIBUTION_FLAGS OR NOT TOVRIK_DPKG_BUILDFLAGS OR TOVRIK_SANITIZE OR TOVRIK_FUZZ
   OR WIN32)
    return()
endif()

function(tovrik_buildflags kind out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${TOVRIK_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed)
    if(failed)
        set(flags "")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type picks optimisation and debug information; prefix maps name the folder
    # dpkg-buildflags was run from, which is not a package build's.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

tovrik_buildflags(CPPFLAGS cppflags)
tovrik_buildflags(CXXFLAGS cxxflags)
tovrik_buildflags(LDFLAGS ldflags)
foreach(flag IN LISTS cppflags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    else()
        add_compile_options(${flag})
    endif()
endforeach()
add_compile_options(${cxxflags})
add_link_options(${ldflags})
message(STATUS "Distribution flags: ${cppflags} ${cxxflags} ${ldflags}")
