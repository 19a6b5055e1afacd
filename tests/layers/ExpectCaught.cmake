# Shows that the layers check catches an upward include: configures the fixture tree (three
# libraries, one source of the lowest including a header of the one above it), runs the check
# on it and passes only if the check fails naming that include and nothing else. Also shows
# that naming a library before it is defined stops the configure run, naming both.
#   cmake -DCHECK=<CheckLayers.cmake> -DLAYERS=<Layers.cmake> -DFIXTURE=<folder> -DWORK=<folder> -P ExpectCaught.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})

function(configure_fixture build result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK}/${build} -DLAYERS=${LAYERS} ${ARGN}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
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
string(FIND "${out}" "${expected}" at)
if(code EQUAL 0 OR at EQUAL -1 OR NOT out MATCHES "1 breach\\(es\\) of the layers, 1 of them")
  message(FATAL_ERROR "The check should fail on the fixture naming only\n  ${expected}\nbut it ended with ${code}:\n${out}")
endif()

configure_fixture(forward code out -DNAME_TOP_IN_BASE=ON)
if(code EQUAL 0 OR NOT out MATCHES "Library base names top in its DEPENDS, but top is[ \n]+not defined before base")
  message(FATAL_ERROR "Configuring a library that names one defined after it should fail naming both, "
    "but it ended with ${code}:\n${out}")
endif()
message(STATUS "The layers check caught the upward include and the library named before it is defined")
