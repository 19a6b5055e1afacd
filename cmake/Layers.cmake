# The layers: which library of src/ may use which. A target of src/ links its libraries with
# layer_link(), and what it names there is all it may use: its sources may include the headers
# of those libraries and of the ones they use in turn, and of no other library (the test
# "layers", tests/layers/, checks every #include of src/ against this).
#
# A library may name only libraries defined before it, so the libraries stand in one order, the
# order src/CMakeLists.txt adds them in, and no cycle can be declared. Imported targets (Qt6::Core,
# PkgConfig::...) are outside the layers; app_libs stands for every library it holds so far.
#
# At the end of the configure run the layers are written to <build>/LayerManifest.cmake: each
# target's sources and the libraries it may use (its DEPENDS and theirs, to the bottom).
set(LAYER_MANIFEST ${CMAKE_BINARY_DIR}/LayerManifest.cmake)

# layer_link(<target> PUBLIC|PRIVATE <library>...): links <target> with the libraries and
# declares them as the ones it may use.
function(layer_link target scope)
  get_property(defined GLOBAL PROPERTY LAYER_TARGETS)
  set(uses)
  foreach(library ${ARGN})
    if(library MATCHES "::")
      continue()
    elseif(library STREQUAL "app_libs")
      # Linked from other folders, its entries are wrapped in ::@ markers of their folder.
      get_target_property(members app_libs INTERFACE_LINK_LIBRARIES)
      list(FILTER members EXCLUDE REGEX "^::@")
      list(APPEND uses ${members})
    elseif(library IN_LIST defined)
      list(APPEND uses ${library})
    else()
      message(FATAL_ERROR "Library ${target} names ${library} in its DEPENDS, but ${library} is "
        "not defined before ${target}: a library may use only the libraries defined before it, "
        "in the order of src/CMakeLists.txt.")
    endif()
  endforeach()
  target_link_libraries(${target} ${scope} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LAYER_TARGETS ${target})
  set_property(GLOBAL PROPERTY LAYER_DEPENDS_${target} ${uses})
endfunction()

# The target's sources as absolute paths (generator expressions left out) into <out>.
function(target_source_paths target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(paths)
  foreach(source ${sources})
    if(NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE)
      list(APPEND paths ${source})
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Writes the manifest. Called once every target is defined (deferred to the end of the top
# folder), since a target's sources may be taken out of it after it is defined.
function(write_layer_manifest)
  get_property(targets GLOBAL PROPERTY LAYER_TARGETS)
  set(text "# The layers of src/, written by cmake/Layers.cmake: read by tests/layers/CheckLayers.cmake.\n")
  string(APPEND text "set(LAYER_TARGETS ${targets})\n")
  foreach(target ${targets})
    get_property(depends GLOBAL PROPERTY LAYER_DEPENDS_${target})
    set(uses)
    set(todo ${depends})
    while(todo)
      list(POP_FRONT todo library)
      if(NOT library IN_LIST uses AND NOT library STREQUAL target)
        list(APPEND uses ${library})
        get_property(more GLOBAL PROPERTY LAYER_DEPENDS_${library})
        list(APPEND todo ${more})
      endif()
    endwhile()
    target_source_paths(${target} sources)
    set(files)
    foreach(source ${sources})
      file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
      if(source MATCHES "^src/")
        list(APPEND files ${source})
      endif()
    endforeach()
    list(JOIN files "\n  " files)
    string(APPEND text "\nset(LAYER_DEPENDS_${target} ${depends})\n"
      "set(LAYER_USES_${target} ${uses})\n"
      "set(LAYER_SOURCES_${target}\n  ${files})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${LAYER_MANIFEST} CONTENT "${text}" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL write_layer_manifest)
