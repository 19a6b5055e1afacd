# Shows that the layers check catches an upward include: configures the fixture tree (three
# libraries, one source of the lowest including a header of the one above it), runs the check
# on it and passes only if the check fails naming that include (and the two folders it makes
# include each other) and nothing else. Shows that two folders including each other are caught
# when every library keeps the one way (the tree FOLDERS), and that naming a library before it
# is defined stops the configure run, naming both.
#   cmake -DCHECK=<CheckLayers.cmake> -DLAYERS=<Layers.cmake> -DFIXTURE=<folder> -DFOLDERS=<folder>
#         -DWORK=<folder> -P ExpectCaught.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})

function(configure_tree tree build result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${WORK}/${build} -DLAYERS=${LAYERS} ${ARGN}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

function(configure_fixture build result output)
  configure_tree(${FIXTURE} ${build} code out ${ARGN})
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

configure_fixture(tree code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The fixture tree does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DMANIFEST=${WORK}/tree/LayerManifest.cmake
  -P ${CHECK} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(expected "src/base/Base.cpp:3: includes \"middle/Middle.h\" (src/middle/Middle.h) of library middle, but library base does not depend on middle")
set(folders "src/base/ and src/middle/ include each other: src/base/Base.cpp includes src/middle/Middle.h, src/middle/Middle.h includes src/base/Base.h")
string(FIND "${out}" "${expected}" at)
string(FIND "${out}" "${folders}" folders_at)
if(code EQUAL 0 OR at EQUAL -1 OR folders_at EQUAL -1
   OR NOT out MATCHES "2 breach\\(es\\) of the layers, 1 of them")
  message(FATAL_ERROR "The check should fail on the fixture naming only\n  ${expected}\n  ${folders}\n"
    "but it ended with ${code}:\n${out}")
endif()

configure_tree(${FOLDERS} folders code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The folders tree does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FOLDERS} -DMANIFEST=${WORK}/folders/LayerManifest.cmake
  -P ${CHECK} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(expected "src/high/ and src/low/ include each other: src/high/High.h includes src/low/Low.h, src/low/screens/Screen.cpp includes src/high/High.h")
string(FIND "${out}" "${expected}" at)
if(code EQUAL 0 OR at EQUAL -1 OR NOT out MATCHES "1 breach\\(es\\) of the layers, 0 of them")
  message(FATAL_ERROR "The check should fail on the folders tree naming only\n  ${expected}\n"
    "but it ended with ${code}:\n${out}")
endif()

configure_fixture(forward code out -DNAME_TOP_IN_BASE=ON)
if(code EQUAL 0 OR NOT out MATCHES "Library base names top in its DEPENDS, but top is[ \n]+not defined before base")
  message(FATAL_ERROR "Configuring a library that names one defined after it should fail naming both, "
    "but it ended with ${code}:\n${out}")
endif()
message(STATUS "The layers check caught the upward include, the folders including each other and the library named before it is defined")
