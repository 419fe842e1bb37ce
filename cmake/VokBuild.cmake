# Building blocks of the build: modules, editions, programs and tests.
#
# A module is a small group of sources with the modules it calls. An edition
# compiles every module it lists once with its own definitions, as one static
# library per module (EDITION-MODULE), so a module and its tests build without
# the rest. A module may be registered several times for different flavours
# (win32, bash, dos, ...); an edition takes the first registration that
# matches one of its flavours, else the generic one.
#
# Editions are declared anywhere (each in its own folder) and made at the end
# of the configuration by vok_make_editions(), when every module is known;
# programs and tests name the libraries, which need not exist yet.
#
# Adding an edition: a folder under editions/ with a CMakeLists.txt holding
# its own modules, its vok_edition line and its vok_program line; its tests.

set(VOK_WARNINGS -Wall -Wextra -Werror)

# vok_module(NAME [FOR flavour] SOURCES ... [DEPENDS module...] [LIBS lib...]
#            [INCLUDES dir...])
# INCLUDES are include folders of the libraries the module calls; they pass
# on to the modules and programs that link it.
function(vok_module name)
  cmake_parse_arguments(M "" "FOR" "SOURCES;DEPENDS;LIBS;INCLUDES" ${ARGN})
  if(M_FOR)
    set(key ${name}@${M_FOR})
  else()
    set(key ${name})
  endif()
  list(TRANSFORM M_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_SOURCES ${M_SOURCES})
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_DEPENDS ${M_DEPENDS})
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_LIBS ${M_LIBS})
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_INCLUDES ${M_INCLUDES})
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_DEFINED 1)
endfunction()

function(_vok_module_key out name flavours)
  foreach(f ${flavours})
    get_property(d GLOBAL PROPERTY VOK_MODULE_${name}@${f}_DEFINED)
    if(d)
      set(${out} ${name}@${f} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  get_property(d GLOBAL PROPERTY VOK_MODULE_${name}_DEFINED)
  if(NOT d)
    message(FATAL_ERROR "module ${name} is not defined for ${flavours}")
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# vok_edition(NAME FLAVOURS f... [DEFINITIONS d...] [MODULES m...])
# Declares an edition. Its modules are VOK_COMMON_MODULES unless MODULES
# names others (an edition still being built may list fewer).
function(vok_edition name)
  cmake_parse_arguments(E "" "" "FLAVOURS;DEFINITIONS;MODULES" ${ARGN})
  if(NOT E_MODULES)
    set(E_MODULES ${VOK_COMMON_MODULES})
  endif()
  set_property(GLOBAL APPEND PROPERTY VOK_EDITIONS ${name})
  set_property(GLOBAL PROPERTY VOK_EDITION_${name}_FLAVOURS ${E_FLAVOURS})
  set_property(GLOBAL PROPERTY VOK_EDITION_${name}_DEFINITIONS ${E_DEFINITIONS})
  set_property(GLOBAL PROPERTY VOK_EDITION_${name}_MODULES ${E_MODULES})
endfunction()

# Makes the libraries NAME-m of one edition for every module m it lists.
function(_vok_make_edition name)
  get_property(flavours GLOBAL PROPERTY VOK_EDITION_${name}_FLAVOURS)
  get_property(definitions GLOBAL PROPERTY VOK_EDITION_${name}_DEFINITIONS)
  get_property(modules GLOBAL PROPERTY VOK_EDITION_${name}_MODULES)
  foreach(m ${modules})
    _vok_module_key(key ${m} "${flavours}")
    get_property(src GLOBAL PROPERTY VOK_MODULE_${key}_SOURCES)
    get_property(deps GLOBAL PROPERTY VOK_MODULE_${key}_DEPENDS)
    get_property(libs GLOBAL PROPERTY VOK_MODULE_${key}_LIBS)
    get_property(includes GLOBAL PROPERTY VOK_MODULE_${key}_INCLUDES)
    add_library(${name}-${m} STATIC ${src})
    # A unit named *_avx2.cpp holds code for processors with AVX2, which its
    # callers run only after asking the processor.
    foreach(f ${src})
      if(f MATCHES "_avx2\\.cpp$" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
        set_source_files_properties(${f} TARGET_DIRECTORY ${name}-${m} PROPERTIES COMPILE_OPTIONS -mavx2)
      endif()
    endforeach()
    target_compile_definitions(${name}-${m} PUBLIC ${definitions})
    target_include_directories(${name}-${m} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated
                                                   ${includes})
    target_compile_options(${name}-${m} PRIVATE ${VOK_WARNINGS})
    foreach(d ${deps})
      if(NOT d IN_LIST modules)
        message(FATAL_ERROR "edition ${name}: module ${m} needs ${d}, which the edition does not list")
      endif()
      target_link_libraries(${name}-${m} PUBLIC ${name}-${d})
    endforeach()
    target_link_libraries(${name}-${m} PUBLIC ${libs})
  endforeach()
endfunction()

# Makes every declared edition; called once, after every folder is read.
function(vok_make_editions)
  get_property(editions GLOBAL PROPERTY VOK_EDITIONS)
  foreach(e ${editions})
    _vok_make_edition(${e})
  endforeach()
endfunction()

# vok_program(TARGET EDITION e SOURCES ... MODULES ...): an executable over an
# edition's modules (a program of the edition, or a test driver).
function(vok_program target)
  cmake_parse_arguments(P "" "EDITION" "SOURCES;MODULES" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  target_compile_options(${target} PRIVATE ${VOK_WARNINGS})
  target_link_options(${target} PRIVATE ${VOK_PROGRAM_LINK_OPTIONS})
  list(TRANSFORM P_MODULES PREPEND ${P_EDITION}-)
  target_link_libraries(${target} PRIVATE ${P_MODULES})
endfunction()

# vok_test(NAME EDITION e SOURCES ... MODULES ... [LIBS lib...] [PREFIX p]):
# a GoogleTest executable over the named edition's modules, under ctest. A
# suite built for more than one edition gets a PREFIX to tell its runs apart.
function(vok_test name)
  cmake_parse_arguments(T "" "EDITION;PREFIX" "SOURCES;MODULES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${VOK_WARNINGS})
  target_compile_definitions(${name} PRIVATE VOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VOK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  list(TRANSFORM T_MODULES PREPEND ${T_EDITION}-)
  target_link_libraries(${name} PRIVATE ${T_MODULES} GTest::gtest GTest::gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} TEST_PREFIX "${T_PREFIX}" DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# vok_fuzz(NAME EDITION e CORPUS folder SOURCES ... MODULES ...): a libFuzzer
# target over the named edition's modules (built only with VOK_FUZZ, by
# clang). CORPUS is its seed folder under tests/fuzz/corpus. Every target is
# listed in fuzz-targets.txt of the build folder ("name path seed-folder" a
# line), which tools/fuzz.sh runs, and built by the target fuzz-targets.
function(vok_fuzz name)
  cmake_parse_arguments(F "" "EDITION;CORPUS" "SOURCES;MODULES" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE ${VOK_WARNINGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  list(TRANSFORM F_MODULES PREPEND ${F_EDITION}-)
  target_link_libraries(${name} PRIVATE ${F_MODULES})
  add_dependencies(fuzz-targets ${name})
  set_property(GLOBAL APPEND PROPERTY VOK_FUZZ_LINES
               "${name} $<TARGET_FILE:${name}> ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${F_CORPUS}\n")
endfunction()
