# Shared build settings and the helpers that every subsystem's CMakeLists uses.

set(MIREL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# The tests' own code is built for a quick compile, not for speed: in an
# optimised tree the engine's libraries keep the tree's level, while the test
# executables' sources (assertion-heavy code that the optimiser spends most
# of the build on, and that runs little itself) take -Og with g++ and -O0
# with clang (whose -Og is its -O1). It halves their compile and leaves the
# player and the libraries under test as they are.
# MIREL_TEST_COMPILER names another C++ compiler for that code alone (clang++
# in a g++ tree, as CI builds it): clang compiles the tests' unoptimised code
# in about half the processor time g++ takes, and its objects link with the
# tree's libraries as they are (the same standard library and ABI). The
# engine's libraries, the player and the tools keep the tree's compiler.
set(MIREL_TEST_COMPILER "" CACHE STRING
  "C++ compiler for the tests' own code in place of the tree's (empty: the tree's); CI sets clang++")
set(MIREL_TEST_CODE_LAUNCHER)
set(mirel_test_compiler_id "${CMAKE_CXX_COMPILER_ID}")
if(MIREL_TEST_COMPILER)
  find_program(mirel_test_compiler_path NAMES "${MIREL_TEST_COMPILER}" NO_CACHE)
  if(NOT mirel_test_compiler_path)
    message(FATAL_ERROR "MIREL_TEST_COMPILER: ${MIREL_TEST_COMPILER} not found")
  endif()
  execute_process(COMMAND "${mirel_test_compiler_path}" --version OUTPUT_VARIABLE mirel_test_compiler_version
    RESULT_VARIABLE mirel_test_compiler_status ERROR_QUIET)
  if(NOT mirel_test_compiler_status EQUAL 0)
    message(FATAL_ERROR "MIREL_TEST_COMPILER: ${mirel_test_compiler_path} --version failed")
  elseif(mirel_test_compiler_version MATCHES "clang")
    set(mirel_test_compiler_id Clang)
  else()
    set(mirel_test_compiler_id GNU)
  endif()
  # The compile rule starts the launcher with the tree's compiler and its
  # arguments: the launcher puts the tests' compiler in its place (through
  # the compiler cache where the tree uses one).
  set(mirel_test_launcher "${PROJECT_BINARY_DIR}/test-compiler/compile")
  file(CONFIGURE OUTPUT "${mirel_test_launcher}" CONTENT "#!/bin/sh
# Written by CMake (MIREL_TEST_COMPILER): compiles the tests' own code with
# @mirel_test_compiler_path@ in place of the tree's compiler, the first argument.
shift
exec @CCACHE_PROGRAM@ \"@mirel_test_compiler_path@\" \"$@\"
" @ONLY)
  file(CHMOD "${mirel_test_launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(MIREL_TEST_CODE_LAUNCHER "${mirel_test_launcher}")
endif()
string(TOUPPER "${CMAKE_BUILD_TYPE}" mirel_build_type)
set(MIREL_TEST_CODE_OPTIONS)
if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${mirel_build_type}}" MATCHES "-O[123s]")
  if(mirel_test_compiler_id STREQUAL "Clang")
    set(MIREL_TEST_CODE_OPTIONS -O0)
  else()
    set(MIREL_TEST_CODE_OPTIONS -Og)
  endif()
endif()
# Nor do the fuzzers' coverage counters belong in the tests' own code: only
# the libraries that the fuzz targets reach need them.
if(MIREL_FUZZ)
  list(APPEND MIREL_TEST_CODE_OPTIONS
    -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table,stack-depth)
endif()

if(MIREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MIREL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MIREL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Executables link with LLVM's linker where it is installed (tools/install-deps.sh
# installs it): the tests, benchmarks and tools link the engine's large static
# libraries with their line tables, which lld links in about a third of the
# processor time of the default linker. MIREL_LLD=OFF keeps the default one.
# (Projects that include these rules for C alone, such as the art rules'
# test, keep their default linker.)
option(MIREL_LLD "Link with lld when the compiler can" ON)
if(MIREL_LLD AND CMAKE_CXX_COMPILER_LOADED)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld MIREL_HAVE_LLD)
  if(MIREL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# The Boehm-collector build of Mono has no pkg-config file of its own: the
# headers come from mono-2's, the library is linked by name.
if(MIREL_MANAGED)
  pkg_check_modules(MONO_HEADERS REQUIRED mono-2)
  add_library(mirel_mono INTERFACE)
  target_include_directories(mirel_mono SYSTEM INTERFACE ${MONO_HEADERS_INCLUDE_DIRS})
  target_link_libraries(mirel_mono INTERFACE monoboehm-2.0 Threads::Threads ${CMAKE_DL_LIBS})
endif()

# The engine's libraries are static, except in the unoptimised sanitizer
# trees (MIREL_SHARED_LIBRARIES): there, dozens of test executables and the
# player each link the engine, and linking its instrumented code into every
# one of them took about as long as compiling the libraries; shared, each
# library links once and an executable links only its own code. The
# optimised tree, whose player is measured, keeps them static.
if(MIREL_SHARED_LIBRARIES)
  set(MIREL_LIBRARY_TYPE SHARED)
else()
  set(MIREL_LIBRARY_TYPE STATIC)
endif()

# mirel_add_library(NAME DIRS dir... [RECURSE dir...] [DEPS lib...])
# One library per subsystem: every .cpp of the listed folders belongs to it,
# so adding a source file needs no edit here.
function(mirel_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSE;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_RECURSE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} ${MIREL_LIBRARY_TYPE} ${sources})
  set_property(GLOBAL APPEND PROPERTY MIREL_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MIREL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  mirel_unity_library(${name})
endfunction()

# mirel_test_code(target)
# The target's sources are the tests' own code: compiled at
# MIREL_TEST_CODE_OPTIONS, by MIREL_TEST_COMPILER where one is set.
function(mirel_test_code target)
  target_compile_options(${target} PRIVATE ${MIREL_TEST_CODE_OPTIONS})
  if(MIREL_TEST_CODE_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${MIREL_TEST_CODE_LAUNCHER}")
  endif()
endfunction()

# mirel_unity_library(target)
# With MIREL_UNITY_LIBRARIES, an engine library compiles its sources in
# batches, in the order of its source list (each batch one translation unit,
# its files in that order): the standard library's and the engine's headers
# are read once a batch rather than once a file. Names local to a file
# (anonymous namespaces, statics, macros) meet those of the files batched
# with it and must differ; a file that cannot share a batch says so with
# SKIP_UNITY_BUILD_INCLUSION. No library registers anything from a static
# initialiser (the installers do), so batching changes neither the order of
# registrations nor that of messages.
function(mirel_unity_library target)
  if(NOT MIREL_UNITY_LIBRARIES)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MIREL_UNITY_LIBRARY_BATCH_SIZE})
endfunction()

# mirel_unity_benchmark(target)
# With MIREL_UNITY_BENCHMARKS, a benchmark executable compiles its sources
# (its folder's and the shared main) as one unity batch: Google Benchmark's
# headers and the engine's are read once a program rather than once a file.
# Each benchmark's subject and baseline keep their own functions; names
# local to one file meet those of the files batched with it and must differ.
function(mirel_unity_benchmark target)
  if(NOT MIREL_UNITY_BENCHMARKS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
endfunction()

# mirel_unity_build(target)
# With MIREL_UNITY_TESTS, a test executable compiles its sources in batches,
# each batch one translation unit: the test framework's headers and the
# engine's are read once a batch rather than once a file, which takes most of
# the compile time of a test folder. Names local to one test file (anonymous
# namespaces, statics) therefore share a batch with those of its neighbours
# and must differ from them; GCC's warning about a type of an anonymous
# namespace used in a member of a named one means nothing inside one test
# executable.
function(mirel_unity_build target)
  if(NOT MIREL_UNITY_TESTS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MIREL_UNITY_BATCH_SIZE})
  if(mirel_test_compiler_id STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# mirel_precompiled_headers(target carrier header...)
# The carrier (an object library of the same kind of code) compiles the
# headers once, as a precompiled header; every other target given the same
# carrier reuses it. Both are unoptimised code of the tests' compiler (the
# launcher of MIREL_TEST_COMPILER compiles the precompiled header too, so
# that it is made and read by the same compiler with the same flags).
# tools/check-compile-alone.py leaves the precompiled header out, so that a
# file still has to include what it uses. The compiler cache takes
# precompiled headers only when told to overlook their defines, the time
# macros and the headers' times (these sources use no time macro): those
# compiles are launched with that.
function(mirel_precompiled_headers target carrier)
  if(target STREQUAL carrier)
    # Compiled as the executables are (position-independent executable code,
    # not a library's: the compiler refuses a precompiled header made
    # otherwise), and without a time stamp, so that the compiler cache can
    # take the compiles that use it.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    # Clang also instantiates, once in the precompiled header, the templates
    # that the headers themselves use (the test framework's, the standard
    # library's), which every compile that reads it would otherwise
    # instantiate again: about a fourteenth of a test executable's compile.
    if(mirel_test_compiler_id STREQUAL "Clang")
      target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp -fpch-instantiate-templates)
    endif()
    target_precompile_headers(${target} PRIVATE ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${carrier})
  endif()
  set(launcher)
  if(MIREL_TEST_CODE_LAUNCHER)
    set(launcher "${MIREL_TEST_CODE_LAUNCHER}")
  elseif(CCACHE_PROGRAM)
    set(launcher "${CCACHE_PROGRAM}")
  endif()
  if(CCACHE_PROGRAM AND target STREQUAL carrier)
    # The carrier's compiles are never taken from the cache: clang's
    # precompiled header names the header it was made from by its absolute
    # path, so one made in another checkout sharing the cache would send
    # every compile that reads it to that checkout's build folder (and fail
    # once that folder is gone). The compiles that read it are cached: the
    # cache keys them on the precompiled header's contents.
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "env;CCACHE_DISABLE=1;${launcher}")
  elseif(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${launcher}")
  endif()
endfunction()

# The standard library's headers that most test and benchmark sources read.
set(MIREL_PRECOMPILED_STD_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <mutex>
  <set> <sstream> <string> <thread> <unordered_map> <utility> <vector>)

# mirel_test_precompiled_headers(target)
# With MIREL_TEST_PCH, the headers that every test executable reads (the
# standard library's and the test framework's, a third or more of each
# executable's compile without optimisation) are compiled once for the tree,
# by the test support's object library, and the test executables reuse them.
# For the trees whose tests' own code compiles without optimisation: the
# clang sanitizer and ThreadSanitizer trees, and the optimised tree where
# MIREL_TEST_COMPILER compiles that code with clang at -O0.
function(mirel_test_precompiled_headers target)
  if(MIREL_TEST_PCH)
    mirel_precompiled_headers(${target} mirel_test_layer_states <gmock/gmock.h> <gtest/gtest.h>
      ${MIREL_PRECOMPILED_STD_HEADERS})
  endif()
endfunction()

# mirel_add_test_dir(NAME DIR dir LIBS lib... [MANAGED] [THREADED] [LONG gtest-filter])
# One GoogleTest executable per test folder, run whole in one process in a
# shuffled order: what one test leaves behind must not decide another's
# result. GTEST_RANDOM_SEED in the environment fixes the order; without it
# each run takes a new one and prints its seed. A process per test would cost
# seven to thirty times the whole run (the engine's and the sanitizers'
# start-up, each GL context's driver load) and find nothing the whole run
# misses: a failing test names itself in the whole run's output.
# Native executables carry the labels "whole" and "native" (the sanitizer
# build runs them); THREADED ones "whole" and "threaded" in place of
# "native": CI runs them under the other sanitizers and under
# ThreadSanitizer too. Managed executables start the runtime once in their
# own main and are labelled "managed".
# LONG names the tests (a gtest filter) that run for minutes: they are left
# out of the whole run and discovered one by one (each its own process, so
# that they spread over the cores), labelled "long" and given a high cost, so
# that parallel runs start them among the first; CI runs them in the normal
# build only.
# The targets mirel_native_tests and mirel_threaded_tests build what the
# sanitizer passes run.
function(mirel_add_test_dir name)
  cmake_parse_arguments(ARG "MANAGED;THREADED" "DIR;LONG" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${MIREL_WARNINGS})
  mirel_test_code(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  mirel_unity_build(${name})
  # The layers the player installs before anything else are installed before
  # the first test of every executable (tests/support).
  if(NOT TARGET mirel_test_layer_states)
    add_library(mirel_test_layer_states OBJECT ${PROJECT_SOURCE_DIR}/tests/support/LayerStateTestEnvironment.cpp)
    target_compile_options(mirel_test_layer_states PRIVATE ${MIREL_WARNINGS})
    mirel_test_code(mirel_test_layer_states)
    target_link_libraries(mirel_test_layer_states PRIVATE MirelCore GTest::gtest GTest::gmock)
    mirel_test_precompiled_headers(mirel_test_layer_states)
  endif()
  target_link_libraries(${name} PRIVATE mirel_test_layer_states)
  mirel_test_precompiled_headers(${name})
  if(ARG_MANAGED)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    add_test(NAME ${name} COMMAND ${name} --gtest_shuffle WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS managed
      ENVIRONMENT "MIREL_TEST_MANAGED_DIR=${PROJECT_BINARY_DIR}/Managed")
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(label native)
    if(ARG_THREADED)
      set(label threaded)
    endif()
    set(whole_filter)
    if(ARG_LONG)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${ARG_LONG}"
        PROPERTIES LABELS long TIMEOUT 1800 COST 60 WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
      set(whole_filter "--gtest_filter=-${ARG_LONG}")
    endif()
    add_test(NAME ${name}.WholeShuffled COMMAND ${name} --gtest_shuffle ${whole_filter}
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${name}.WholeShuffled PROPERTIES LABELS "whole;${label}" TIMEOUT 1800)
    if(NOT ARG_THREADED)
      # Software GL draws on the test's own thread: its rasteriser's threads
      # would only wait on each other for these small frames (the pixels
      # are the same), as in the player tests.
      set_tests_properties(${name}.WholeShuffled PROPERTIES ENVIRONMENT LP_NUM_THREADS=0)
    endif()
    if(NOT TARGET mirel_native_tests)
      add_custom_target(mirel_native_tests)
      add_custom_target(mirel_threaded_tests)
    endif()
    add_dependencies(mirel_native_tests ${name})
    if(ARG_THREADED)
      add_dependencies(mirel_threaded_tests ${name})
    endif()
  endif()
endfunction()
# Source files name themselves from the project root in log lines. The
# compiler sees either the absolute path or, when ccache's base folder is set
# (so that clones share the cache), the path relative to the build folder:
# both prefixes are taken off.
file(RELATIVE_PATH mirel_source_from_build "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
string(REGEX REPLACE "/$" "" mirel_source_from_build "${mirel_source_from_build}")
if(mirel_source_from_build)
  add_compile_options(-fmacro-prefix-map=${mirel_source_from_build}/=)
endif()

# mirel_add_managed_assembly(NAME name SOURCES_DIR dir [REFERENCES dll...])
# Compiles every .cs file of a folder with mcs (against its default 4.x
# profile, the one the runtime's root domain runs) into
# ${CMAKE_BINARY_DIR}/Managed/<name>.dll (with its .mdb debug information, so
# that stack traces carry files and lines). REFERENCES are other assemblies of
# that folder (by name, without ".dll") or core-library file names.
# LANGVERSION is mcs's -langversion (its default otherwise).
function(mirel_add_managed_assembly)
  cmake_parse_arguments(ARG "" "NAME;SOURCES_DIR;LANGVERSION" "REFERENCES;SYSTEM_REFERENCES;GENERATED_SOURCES" ${ARGN})
  find_program(MIREL_MCS mcs REQUIRED)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_SOURCES_DIR}/*.cs")
  # Sources that the build generates (their generating target is a
  # dependency of the caller's assembly target).
  list(APPEND sources ${ARG_GENERATED_SOURCES})
  set(out_dir "${CMAKE_BINARY_DIR}/Managed")
  set(output "${out_dir}/${ARG_NAME}.dll")
  set(ref_args)
  set(ref_deps)
  foreach(ref IN LISTS ARG_REFERENCES)
    list(APPEND ref_args "-r:${out_dir}/${ref}.dll")
    list(APPEND ref_deps "${out_dir}/${ref}.dll")
  endforeach()
  foreach(ref IN LISTS ARG_SYSTEM_REFERENCES)
    list(APPEND ref_args "-r:${ref}")
  endforeach()
  if(ARG_LANGVERSION)
    list(APPEND ref_args "-langversion:${ARG_LANGVERSION}")
  endif()
  add_custom_command(
    OUTPUT "${output}" "${output}.mdb"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND ${MIREL_MCS} -nologo -debug -optimize+ -target:library -warnaserror+ -nowarn:0169,0414,0649,1591
            "-out:${output}" ${ref_args} ${sources}
    DEPENDS ${sources} ${ref_deps}
    COMMENT "Compiling managed assembly ${ARG_NAME}.dll"
    VERBATIM)
  add_custom_target(${ARG_NAME}_assembly ALL DEPENDS "${output}")
endfunction()

# Rasterises a picture drawn as SVG into a PNG of the given size in pixels
# (the drawing is stretched to fill it) with librsvg's converter, and adds
# the PNG to the caller's list named by OUTPUTS. A size of powers of two
# keeps the texture usable on every device.
#   mirel_add_svg_picture(SVG file.svg PNG out.png WIDTH 512 HEIGHT 1024 OUTPUTS list)
find_program(MIREL_RSVG_CONVERT rsvg-convert)
function(mirel_add_svg_picture)
  cmake_parse_arguments(ARG "" "SVG;PNG;WIDTH;HEIGHT;OUTPUTS" "" ${ARGN})
  if(NOT MIREL_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (librsvg2-bin) is needed to draw ${ARG_SVG}")
  endif()
  if(NOT EXISTS "${ARG_SVG}")
    message(FATAL_ERROR "${ARG_SVG}: missing: this picture is drawn as SVG and rasterised by the build")
  endif()
  get_filename_component(folder "${ARG_PNG}" DIRECTORY)
  # The folder and the move are the shell's own commands, not CMake's: a
  # start of cmake costs about as much processor time as rasterising a small
  # picture, and the game has a few hundred of them.
  add_custom_command(
    OUTPUT "${ARG_PNG}"
    COMMAND mkdir -p "${folder}"
    COMMAND "${MIREL_RSVG_CONVERT}" --width ${ARG_WIDTH} --height ${ARG_HEIGHT} --format png
            --output "${ARG_PNG}.part" "${ARG_SVG}"
    COMMAND mv -f "${ARG_PNG}.part" "${ARG_PNG}"
    DEPENDS "${ARG_SVG}"
    COMMENT "Drawing ${ARG_PNG}"
    VERBATIM)
  set(${ARG_OUTPUTS} ${${ARG_OUTPUTS}} "${ARG_PNG}" PARENT_SCOPE)
endfunction()

# Rasterises every picture of a list file (lines "file.svg width height
# resource label [point | half]", "#" starts a comment; see game/art/pictures.txt) from
# SOURCE_DIR into OUTPUT_DIR, the PNG beside the SVG's relative path. All
# PNGs go to the list named by OUTPUTS, the HUD atlas's pieces (resource
# "@atlas") also to the one named by ATLAS_PIECES.
#   mirel_add_svg_pictures(LIST pictures.txt SOURCE_DIR dir OUTPUT_DIR dir OUTPUTS list ATLAS_PIECES list)
function(mirel_add_svg_pictures)
  cmake_parse_arguments(ARG "" "LIST;SOURCE_DIR;OUTPUT_DIR;OUTPUTS;ATLAS_PIECES" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_LIST}")
  file(STRINGS "${ARG_LIST}" lines)
  set(outputs ${${ARG_OUTPUTS}})
  set(pieces ${${ARG_ATLAS_PIECES}})
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    set(sampling "point")
    if(count EQUAL 6)
      list(GET fields 5 sampling)
    endif()
    if((NOT count EQUAL 5 AND NOT count EQUAL 6) OR NOT sampling MATCHES "^(point|half)$")
      message(FATAL_ERROR "${ARG_LIST}: \"${line}\": expected \"file.svg width height resource label [point | half]\"")
    endif()
    list(GET fields 0 svg)
    list(GET fields 1 width)
    list(GET fields 2 height)
    list(GET fields 3 resource)
    string(REGEX REPLACE "\\.svg$" ".png" png "${svg}")
    mirel_add_svg_picture(SVG "${ARG_SOURCE_DIR}/${svg}" PNG "${ARG_OUTPUT_DIR}/${png}"
      WIDTH ${width} HEIGHT ${height} OUTPUTS outputs)
    if(resource STREQUAL "@atlas")
      list(APPEND pieces "${ARG_OUTPUT_DIR}/${png}")
    endif()
  endforeach()
  set(${ARG_OUTPUTS} ${outputs} PARENT_SCOPE)
  set(${ARG_ATLAS_PIECES} ${pieces} PARENT_SCOPE)
endfunction()
