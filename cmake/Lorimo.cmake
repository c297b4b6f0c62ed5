# Shared build settings and helpers for every subsystem folder.

# Warnings and sanitizers apply to our own targets only (not to third-party code).
add_library(lorimo_options INTERFACE)
target_compile_options(lorimo_options INTERFACE -Wall -Wextra)
if(LORIMO_WERROR)
  target_compile_options(lorimo_options INTERFACE -Werror)
endif()
target_include_directories(lorimo_options INTERFACE ${PROJECT_SOURCE_DIR})

if(LORIMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LORIMO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# lorimo_httplib: the cpp-httplib server that tests start on 127.0.0.1. Debian ships it compiled,
# which ThreadSanitizer cannot see into (its own locking looks like races from outside), so the
# tsan build compiles it from the library's full header (scripts/fetch-httplib-header.sh, which
# make tsan runs) and links no prebuilt part of it.
if(LORIMO_BUILD_TESTS)
  add_library(lorimo_httplib INTERFACE)
  if(LORIMO_TSAN)
    set(LORIMO_HTTPLIB_DIR ${PROJECT_SOURCE_DIR}/third_party/cpp-httplib)
    if(NOT EXISTS ${LORIMO_HTTPLIB_DIR}/httplib.h)
      message(FATAL_ERROR "The tsan build needs ${LORIMO_HTTPLIB_DIR}/httplib.h: run scripts/fetch-httplib-header.sh (make tsan does)")
    endif()
    find_package(Threads REQUIRED)
    target_include_directories(lorimo_httplib SYSTEM BEFORE INTERFACE ${LORIMO_HTTPLIB_DIR})
    target_link_libraries(lorimo_httplib INTERFACE Threads::Threads)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    target_link_libraries(lorimo_httplib INTERFACE PkgConfig::HTTPLIB)
  endif()
endif()

# lorimo_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per subsystem folder.
function(lorimo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC lorimo_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# lorimo_test(<name> SOURCES ... [DEPS ...] [PROPERTIES ...])
# A GoogleTest program whose cases CTest lists when the tests run (not at build time).
function(lorimo_test name)
  if(NOT LORIMO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE lorimo_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# lorimo_embed_resources(<target> FUNCTION <namespace::Name> HEADER <include path>
#                        FILES <file>... [NAMES <name>...])
# Links the bytes of the listed files into <target> and generates a lookup by name:
#   #include "<include path>"
#   const lorimo::EmbeddedResource* r = namespace::Name("Arimo-Regular.ttf");  // null when unknown
# A resource's name is its file name unless NAMES gives one name per file. The bytes go in
# read-only data through the assembler (.incbin), so no large source is compiled; each holds a
# zero byte after its last byte (not counted in its size), so text resources read as C strings.
# The generated source names each file's SHA-256: a changed file rebuilds it (also through ccache).
function(lorimo_embed_resources target)
  cmake_parse_arguments(ARG "" "FUNCTION;HEADER" "FILES;NAMES" ${ARGN})
  if(NOT ARG_FUNCTION OR NOT ARG_HEADER OR NOT ARG_FILES)
    message(FATAL_ERROR "lorimo_embed_resources(${target}): FUNCTION, HEADER and FILES are required")
  endif()
  if(ARG_NAMES)
    list(LENGTH ARG_FILES file_count)
    list(LENGTH ARG_NAMES name_count)
    if(NOT file_count EQUAL name_count)
      message(FATAL_ERROR "lorimo_embed_resources(${target}): NAMES must give one name per file")
    endif()
  endif()
  set(files "")
  set(names "")
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(file ${file} ABSOLUTE)
    get_filename_component(name ${file} NAME)
    list(APPEND files ${file})
    list(APPEND names ${name})
  endforeach()
  if(ARG_NAMES)
    set(names ${ARG_NAMES})
  endif()
  string(MAKE_C_IDENTIFIER "${ARG_FUNCTION}" stem)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${root}/${ARG_HEADER})
  set(source ${root}/${stem}.cpp)
  set(list_file ${root}/${stem}.list)
  # One "name|file" line each, read by the generator script.
  set(lines "")
  foreach(name file IN ZIP_LISTS names files)
    string(APPEND lines "${name}|${file}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${lines}")
  add_custom_command(
    OUTPUT ${source} ${header}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DFUNCTION=${ARG_FUNCTION} -DHEADER=${header}
            -DSOURCE=${source} -DINCLUDE=${ARG_HEADER} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources for ${ARG_FUNCTION}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# libFuzzer targets (`make fuzz`, scripts/fuzz.sh): built by clang in their own build folder with
# LORIMO_FUZZ=ON, never part of the test build. Everything is compiled with coverage
# instrumentation and the address and undefined-behaviour sanitizers.
option(LORIMO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(LORIMO_FUZZ_PLANTED_CRASH "Also build a target with a planted crash, to prove the fuzz run can fail" OFF)
if(LORIMO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LORIMO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzz_targets)
  # One line a target: name, program, seed folder, dictionary (or -), memory limit in MiB,
  # time-out per input in seconds, largest input in bytes (0: libFuzzer's choice), largest single
  # allocation in MiB.
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz-targets.txt "")
endif()

# lorimo_fuzz_target(<name> SOURCES ... DEPS ... SEEDS <folder> [DICT <file, used when it exists>]
#                    [MALLOC_MB n] [RSS_MB n] [TIMEOUT s] [MAX_LEN bytes])
# A libFuzzer program over one reader of outside input. Its seed corpus lives in the repository
# (small files, made by the tests' own writers where possible). MALLOC_MB (default 256) is the
# largest single allocation the reader's own bounds allow, so a huge allocation is a finding;
# RSS_MB (default 2048) leaves the sanitizers' own memory room over long runs; TIMEOUT (default
# 10 s) makes a slow input a finding.
function(lorimo_fuzz_target name)
  if(NOT LORIMO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SEEDS;DICT;MALLOC_MB;RSS_MB;TIMEOUT;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_MALLOC_MB)
    set(ARG_MALLOC_MB 256)
  endif()
  if(NOT ARG_RSS_MB)
    set(ARG_RSS_MB 2048)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 10)
  endif()
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 0)
  endif()
  if(NOT ARG_DICT OR NOT EXISTS "${ARG_DICT}")
    set(ARG_DICT "-")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE lorimo_options ${ARG_DEPS})
  add_dependencies(fuzz_targets ${name})
  file(APPEND ${PROJECT_BINARY_DIR}/fuzz-targets.txt
       "${name}\t${CMAKE_CURRENT_BINARY_DIR}/${name}\t${ARG_SEEDS}\t${ARG_DICT}\t${ARG_RSS_MB}\t${ARG_TIMEOUT}\t${ARG_MAX_LEN}\t${ARG_MALLOC_MB}\n")
endfunction()
