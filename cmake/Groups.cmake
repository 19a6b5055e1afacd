# One static library per source folder. Sources are picked up from the folder so that
# adding a file needs no edit here.
#
# Build time: most of a clean build is spent reading the same standard and Qt headers and
# instantiating the same templates again in every source. Two things keep it short:
# - one precompiled header for the program's libraries and one for the tests, each compiled
#   once and reused by every target of its kind (a header per target cost as much as it saved);
# - moc runs only for the targets whose sources need it (automoc_where_needed below): on every
#   target it cost each one a scan of its sources and the compile of a nearly empty
#   mocs_compilation.cpp;
# - unity sources: the sources of one folder are compiled together, a few at a time, so those
#   headers are read once per batch. Batches never cross a folder, so a new source can only
#   meet the names of its own folder. A source that defines for its own use a name another
#   source of its folder also defines is listed in UnityAlone.cmake and compiled alone; a test
#   file may instead keep its body in a namespace named after the file. Configure with
#   -DUNITY_BUILD_GROUPS=OFF to compile one source at a time (quicker to rebuild after editing
#   a single file, and what to do to find which source a clash comes from).
option(USE_PCH "Precompile the common system and Qt headers" ON)
option(UNITY_BUILD_GROUPS "Compile the sources of a folder together, a few at a time" ON)
set(UNITY_GROUP_SIZE 8 CACHE STRING "The most sources of one folder compiled together")
include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# AUTOMOC for each target one of whose sources, or the header beside a source, holds Q_OBJECT,
# Q_GADGET, Q_NAMESPACE or Q_PLUGIN_METADATA; for no other. Run once every target is defined
# (deferred to the end of the top folder). The macro's first use in a target that had none
# needs a configure run (cmake -S . -B build) before the build, or the link misses the class's
# meta-object ("undefined reference to vtable").
function(automoc_where_needed)
  set(folders ${CMAKE_SOURCE_DIR})
  set(targets)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(more DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${more})
    get_property(own DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${own})
  endwhile()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    target_source_paths(${target} sources)
    set(files)
    foreach(source ${sources})
      list(APPEND files ${source})
      if(source MATCHES "\\.cpp$")
        string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
        list(APPEND files ${header})
      endif()
    endforeach()
    foreach(file ${files})
      if(EXISTS ${file})
        file(STRINGS ${file} macro REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
        if(macro)
          set_target_properties(${target} PROPERTIES AUTOMOC ON)
          break()
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL automoc_where_needed)

# The targets that own the shared precompiled headers: the program's libraries reuse the one of
# pch_program, the test executables the one of pch_tests.
function(add_group_pch target header)
  if(NOT USE_PCH)
    return()
  endif()
  if(header STREQUAL "common.h")
    set(owner pch_program)
  else()
    set(owner pch_tests)
  endif()
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
  # The header is only used by a source compiled with the Qt definitions it was compiled with.
  target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::SerialPort Qt6::Sql)
endfunction()

# Puts the target's sources into unity batches: per folder, in name order, at most
# UNITY_GROUP_SIZE sources a batch.
function(add_unity_batches target)
  if(NOT UNITY_BUILD_GROUPS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  foreach(alone ${UNITY_ALONE})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${alone})
  endforeach()
  set(folders)
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${UNITY_GROUP_SIZE}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A source included into a batch is no longer the main file, so GCC would warn about every
  # test fixture declared in an anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# DEPENDS names every library the sources include, none above this one. A subfolder with a
# CMakeLists.txt of its own is a library of its own: its sources stay out of this one.
function(add_group_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(own_list ${own_lists})
    get_filename_component(folder ${own_list} DIRECTORY)
    string(LENGTH "${folder}/" length)
    set(kept)
    foreach(source ${sources})
      string(SUBSTRING "${source}" 0 ${length} start)
      if(NOT start STREQUAL "${folder}/")
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  layer_link(${name} PUBLIC ${ARG_DEPENDS})
  target_link_libraries(app_libs INTERFACE ${name})
  add_group_pch(${name} common.h)
  add_unity_batches(${name})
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
  add_unity_batches(${name})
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
# lies in the group's tools/ folder and is kept out of the group's library. The target
# <group>_forniti writes them.
function(add_delivered_databases target)
  cmake_parse_arguments(ARG "" "TOOL;SOURCE;ROWS" "FILES" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources EXCLUDE REGEX "/tools/")
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  add_executable(${ARG_TOOL} ${ARG_SOURCE})
  layer_link(${ARG_TOOL} PRIVATE ${target})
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
