# Building blocks of the build: modules, editions and tests.
#
# A module is a small group of sources with the modules it calls. An edition
# compiles every module it lists once with its own definitions, as one static
# library per module, so a module and its tests build without the rest.
# A module may be registered several times for different flavours (win32,
# dos, dos16); an edition takes the first registration that matches one of its
# flavours, else the generic one.

set(VOK_WARNINGS -Wall -Wextra -Werror)

# vok_module(NAME [FOR flavour] SOURCES ... [DEPENDS module...] [LIBS lib...])
function(vok_module name)
  cmake_parse_arguments(M "" "FOR" "SOURCES;DEPENDS;LIBS" ${ARGN})
  if(M_FOR)
    set(key ${name}@${M_FOR})
  else()
    set(key ${name})
  endif()
  list(TRANSFORM M_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_SOURCES ${M_SOURCES})
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_DEPENDS ${M_DEPENDS})
  set_property(GLOBAL PROPERTY VOK_MODULE_${key}_LIBS ${M_LIBS})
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

# vok_edition(NAME FLAVOURS f... DEFINITIONS d... MODULES m...)
# Makes the libraries NAME-m for every module m (and the modules they need).
function(vok_edition name)
  cmake_parse_arguments(E "" "" "FLAVOURS;DEFINITIONS;MODULES" ${ARGN})
  set_property(GLOBAL PROPERTY VOK_EDITION_${name}_MODULES ${E_MODULES})
  foreach(m ${E_MODULES})
    _vok_module_key(key ${m} "${E_FLAVOURS}")
    get_property(src GLOBAL PROPERTY VOK_MODULE_${key}_SOURCES)
    add_library(${name}-${m} STATIC ${src})
    target_compile_definitions(${name}-${m} PUBLIC ${E_DEFINITIONS})
    target_include_directories(${name}-${m} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(${name}-${m} PRIVATE ${VOK_WARNINGS})
  endforeach()
  foreach(m ${E_MODULES})
    _vok_module_key(key ${m} "${E_FLAVOURS}")
    get_property(deps GLOBAL PROPERTY VOK_MODULE_${key}_DEPENDS)
    get_property(libs GLOBAL PROPERTY VOK_MODULE_${key}_LIBS)
    foreach(d ${deps})
      if(NOT d IN_LIST E_MODULES)
        message(FATAL_ERROR "edition ${name}: module ${m} needs ${d}, which the edition does not list")
      endif()
      target_link_libraries(${name}-${m} PUBLIC ${name}-${d})
    endforeach()
    target_link_libraries(${name}-${m} PUBLIC ${libs})
    # static libraries that call each other in a circle are repeated at link time
    set_property(TARGET ${name}-${m} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  endforeach()
endfunction()

# vok_program(TARGET EDITION e SOURCES ... MODULES ...): an edition's executable.
function(vok_program target)
  cmake_parse_arguments(P "" "EDITION" "SOURCES;MODULES" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  target_compile_options(${target} PRIVATE ${VOK_WARNINGS})
  foreach(m ${P_MODULES})
    target_link_libraries(${target} PRIVATE ${P_EDITION}-${m})
  endforeach()
endfunction()

# vok_test(NAME EDITION e SOURCES ... MODULES ...): a GoogleTest executable under ctest.
function(vok_test name)
  cmake_parse_arguments(T "" "EDITION" "SOURCES;MODULES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${VOK_WARNINGS})
  target_compile_definitions(${name} PRIVATE VOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VOK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  foreach(m ${T_MODULES})
    target_link_libraries(${name} PRIVATE ${T_EDITION}-${m})
  endforeach()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()
