# One static library per source folder. Sources are picked up from the folder so that
# adding a file needs no edit here.
option(USE_PCH "Precompile the common system and Qt headers of each target" ON)

function(add_group_pch target header)
  if(USE_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
  endif()
endfunction()

function(add_group_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_link_libraries(app_libs INTERFACE ${name})
  add_group_pch(${name} common.h)
endfunction()

# The screens of a group that stand on the screens group, which itself uses the group: the
# group's screens/ folder is taken out of its library into <name>_screens, built after both.
function(add_group_screens name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  get_target_property(sources ${name} SOURCES)
  list(FILTER sources EXCLUDE REGEX "/${name}/screens/")
  set_property(TARGET ${name} PROPERTY SOURCES ${sources})
  file(GLOB_RECURSE schermate CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.h)
  add_library(${name}_screens STATIC ${schermate})
  target_link_libraries(${name}_screens PUBLIC ${name} screens ${ARG_DEPENDS})
  target_link_libraries(app_libs INTERFACE ${name}_screens)
  add_group_pch(${name}_screens common.h)
endfunction()

# One test executable per test folder. Its cases run in one process split into SHARDS CTest
# entries (GoogleTest sharding): a process per case would spend most of the run starting Qt.
# Run a single case with the executable itself: test_screens --gtest_filter='Suite.Case'.
function(add_group_tests name)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPENDS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 3)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} test_support GTest::gtest GTest::gmock)
  add_group_pch(${name} tests.h)
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name})
    set_tests_properties(${name}/${shard} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
      LABELS ${name})
  endforeach()
endfunction()

# Database files delivered in the program folder's SENSORI folder, written at build time by a
# small tool of the group from a script of rows: <tool> <rows.sql> <file>... The tool's source
# lies in the group's strumento/ folder and is kept out of the group's library. The target
# <group>_forniti writes them.
function(add_delivered_databases target)
  cmake_parse_arguments(ARG "" "TOOL;SOURCE;ROWS" "FILES" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources EXCLUDE REGEX "/strumento/")
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  add_executable(${ARG_TOOL} ${ARG_SOURCE})
  target_link_libraries(${ARG_TOOL} PRIVATE ${target})
  set(outputs)
  foreach(name ${ARG_FILES})
    list(APPEND outputs ${PROGRAM_DIR}/SENSORI/${name}.MDB)
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${ARG_TOOL} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ROWS} ${outputs}
    DEPENDS ${ARG_TOOL} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ROWS}
    COMMENT "Writing the delivered databases of ${target}")
  add_custom_target(${target}_forniti ALL DEPENDS ${outputs})
endfunction()
