# Every third-party library the build links, found once, here, for the whole tree: the folders
# below link the targets this file makes and find nothing themselves. Included once from the
# top-level CMakeLists.txt, after the options, so that each library is looked for only where a
# part that needs it is built. The names are those of the libraries' own CMake packages:
#
#   ZLIB::ZLIB                       zlib: the PNG writer, the PCF fonts, the tests' PNG bytes
#   tovrik::spng                     libspng: the PNG reader
#   nlohmann_json::nlohmann_json     nlohmann's JSON parser (header-only): JSON zone files, layouts
#   CLI11::CLI11                     CLI11 (header-only): tvk's command line
#   Freetype::Freetype               FreeType: tvk layout's legends (TOVRIK_LAYOUT)
#   GTest::gtest, GTest::gmock, GTest::gtest_main                           (TOVRIK_TESTS)
#   Qt6::Core, Qt6::Gui, Qt6::Widgets, Qt6::Test; where found Qt6::UiPlugin,
#   Qt6::Designer, Qt6::Xml                                                 (TOVRIK_GUI)
#   benchmark::benchmark             Google Benchmark, where found          (TOVRIK_BENCH)
#   PkgConfig::XCB, X11::X11, X11::Xtst   libxcb and XTest, where found, for the real-window
#                                         tests and the start-up benchmark  (TOVRIK_GUI)
#
# Built for Windows from Linux (WIN32 AND CMAKE_CROSSCOMPILING, cmake/mingw-w64-x86_64.cmake),
# Debian has only zlib for the cross compiler: libspng, FreeType and GoogleTest are compiled
# from their sources (cmake/Spng.cmake, cmake/FreeType.cmake, GoogleTest below), the
# header-only libraries come from the Linux packages' headers (cmake/HostHeaders.cmake), and
# there is no Qt, no Google Benchmark and no X11.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(tovrik_cross_windows ON)
else()
    set(tovrik_cross_windows OFF)
endif()

# ---- The std-only core and tvk: always built ----

find_package(ZLIB REQUIRED)

if(tovrik_cross_windows)
    include(Spng)
    tovrik_spng_from_source(tovrik::spng)
    include(HostHeaders)
    tovrik_host_headers(nlohmann nlohmann_json::nlohmann_json)
    tovrik_host_headers(CLI CLI11::CLI11)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
    add_library(tovrik::spng ALIAS PkgConfig::SPNG)
    find_package(nlohmann_json 3.10 REQUIRED)
    find_package(CLI11 2.1 REQUIRED CONFIG)
endif()

# ---- tvk layout: the layout model and its legend font on FreeType ----

# Built where FreeType is found; the Windows cross build always has it, from Debian's sources.
# On Windows the misc-fixed fonts go with tvk (cmake/BitmapFonts.cmake).
if(tovrik_cross_windows)
    set(layout_default ON)
else()
    find_package(Freetype QUIET)
    set(layout_default ${FREETYPE_FOUND})
endif()
option(TOVRIK_LAYOUT "Build tvk layout (needs nlohmann-json and FreeType)" ${layout_default})
if(TOVRIK_LAYOUT)
    if(tovrik_cross_windows)
        include(FreeType)
        tovrik_freetype_from_source(Freetype::Freetype)
    elseif(NOT FREETYPE_FOUND)
        message(FATAL_ERROR "tvk layout needs FreeType (libfreetype-dev): run "
                            "scripts/install-deps, or build with -DTOVRIK_LAYOUT=OFF")
    endif()
    if(WIN32)
        include(BitmapFonts)
    endif()
endif()

# ---- GoogleTest ----

# Where no GoogleTest package is found on Windows (always, built for Windows from Linux),
# GoogleTest is built from its sources: Debian's source package `googletest`, or a checkout
# named by TOVRIK_GTEST_SOURCE_DIR. It is compiled without our warning flags (it is not our
# code).
if(TOVRIK_TESTS)
    if(WIN32)
        find_package(GTest QUIET)
        if(NOT GTest_FOUND)
            set(TOVRIK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
                "GoogleTest sources to build")
            if(NOT EXISTS ${TOVRIK_GTEST_SOURCE_DIR}/CMakeLists.txt)
                message(FATAL_ERROR "No GoogleTest in ${TOVRIK_GTEST_SOURCE_DIR}: run "
                                    "scripts/install-deps --windows, or set "
                                    "TOVRIK_GTEST_SOURCE_DIR")
            endif()
            set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
            set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
            # Linked as our own code is, with the same C runtime (MSVC).
            set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
            get_directory_property(our_options COMPILE_OPTIONS)
            set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
            add_subdirectory(${TOVRIK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                             EXCLUDE_FROM_ALL SYSTEM)
            set_directory_properties(PROPERTIES COMPILE_OPTIONS "${our_options}")
        endif()
    else()
        find_package(GTest REQUIRED)
    endif()
endif()

# ---- Qt and the X11 libraries beside it ----

if(TOVRIK_GUI)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets)
    if(TOVRIK_TESTS)
        find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
    endif()
    # The Designer plugins (Qt6::UiPlugin) and the form round trip through Qt's form builder
    # (Qt6::Designer, Qt6::Xml) are built where Designer's development files are installed.
    find_package(Qt6 6.4 QUIET OPTIONAL_COMPONENTS UiPlugin Designer Xml)
    if(NOT WIN32)
        # libxcb sends the window manager's close request in the smoke tests and ends the
        # start-up benchmark at its first frame; XTest moves the pointer and types in the
        # real-window tests. Both come with Qt's X11 build dependencies.
        find_package(PkgConfig)
        if(PkgConfig_FOUND)
            pkg_check_modules(XCB IMPORTED_TARGET xcb)
        endif()
        find_package(X11)
    endif()
endif()

# ---- Google Benchmark: only the benchmarks written on it need it (bench/hover) ----

if(TOVRIK_BENCH)
    find_package(benchmark QUIET)
endif()
