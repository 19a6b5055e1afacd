# Shows that the layers check catches an upward include: configures the fixture tree (three
# libraries, one source of the lowest including a header of the one above it), runs the check
# on it and passes only if the check fails naming that include (and the two folders it makes
# include each other) and nothing else. Shows that two folders including each other are caught
# when every library keeps the one way (the tree FOLDERS), that a form outside the screens'
# folders is caught, directly, through another form or through one of Qt's widgets (the tree
# FORMS), that a declaration in another library's namespace is caught, after a specialisation
# too, and so is a function, a class or a variable defined outside every namespace, while a
# forward declaration, a specialisation, a nested namespace, a declaration outside every
# namespace and a tool's main are not (the tree NAMES), and that naming
# a library before it is defined stops the configure run, naming both.
#   cmake -DCHECK=<CheckLayers.cmake> -DLAYERS=<Layers.cmake> -DFIXTURE=<folder>
#         -DFOLDERS=<folder> -DFORMS=<folder> -DNAMES=<folder> -DWORK=<folder> -P ExpectCaught.cmake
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

# Configures a tree, runs the check on it and fails unless the check fails naming each of the
# messages given after the counts, with that many breaches and that many of them upward.
function(expect_caught tree build what breaches upward)
  configure_tree(${tree} ${build} code out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "The ${what} does not configure:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DMANIFEST=${WORK}/${build}/LayerManifest.cmake
    -P ${CHECK} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(named TRUE)
  set(listed)
  foreach(expected ${ARGN})
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      set(named FALSE)
    endif()
    string(APPEND listed "\n  ${expected}")
  endforeach()
  if(code EQUAL 0 OR NOT named OR NOT out MATCHES "${breaches} breach\\(es\\) of the layers, ${upward} of them")
    message(FATAL_ERROR "The check should fail on the ${what} naming only${listed}\n"
      "but it ended with ${code}:\n${out}")
  endif()
endfunction()

expect_caught(${FIXTURE} tree "fixture tree" 2 1
  "src/base/Base.cpp:3: includes \"middle/Middle.h\" (src/middle/Middle.h) of library middle, but library base does not depend on middle"
  "src/base/ and src/middle/ include each other: src/base/Base.cpp includes src/middle/Middle.h, src/middle/Middle.h includes src/base/Base.h")
expect_caught(${FOLDERS} folders "folders tree" 1 0
  "src/high/ and src/low/ include each other: src/high/High.h includes src/low/Low.h, src/low/screens/Screen.cpp includes src/high/High.h")
expect_caught(${NAMES} names "names tree" 5 0
  "src/top/Fuori.cpp:8: declares names in namespace base, but its library's namespace is top"
  "src/top/Dopo.h:12: declares names in namespace base, but its library's namespace is top"
  "src/top/Globale.cpp:12: defines the function Funzione at global scope, outside every namespace, but its library's namespace is top"
  "src/top/Globale.cpp:17: defines the class Globale at global scope, outside every namespace, but its library's namespace is top"
  "src/top/Globale.cpp:22: defines the variable variabile at global scope, outside every namespace, but its library's namespace is top")
expect_caught(${FORMS} forms "forms tree" 3 0
  "src/model/Dialogo.h:3: class Dialogo derives from QDialog, a form outside src/screens/, src/platform/ and src/shell/"
  "src/model/Etichetta.h:4: class Etichetta derives from Label, a form outside src/screens/, src/platform/ and src/shell/"
  "src/model/Scheda.cpp:4: class Scheda derives from Schermo, a form outside src/screens/, src/platform/ and src/shell/")

configure_fixture(forward code out -DNAME_TOP_IN_BASE=ON)
if(code EQUAL 0 OR NOT out MATCHES "Library base names top in its DEPENDS, but top is[ \n]+not defined before base")
  message(FATAL_ERROR "Configuring a library that names one defined after it should fail naming both, "
    "but it ended with ${code}:\n${out}")
endif()
message(STATUS "The layers check caught the upward include, the folders including each other, the forms outside the screens, the names outside their library's namespace and the library named before it is defined")
