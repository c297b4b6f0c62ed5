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
