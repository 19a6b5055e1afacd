# Checks that the screens leave the set files to the libraries below them: a source or header
# under <ROOT>/src/screens/ that names one of the means a set file is read or written with
# fails it, naming the file, the line and the name.
#   cmake -DROOT=<folder> -P CheckSetFiles.cmake
# The means are the record files' own (ecu/FileLavoro.h: FileRecord, LeggoInFile, SalvoInCopia,
# CopiaDiLavoro, LeggoFileRecord), the map file's copy and checksum (SalvataggioMappa,
# AggiornoChecksumMappa) and the whole map file's reader and writer (LeggoMappa,
# ScrivoMappaPerNumero), each as a whole word. A screen names the file ("ORBMAPPA.TMP",
# "MAPPA.TMP", a set's member) and calls the set's reader or writer in src/ecu or src/files,
# which decides what is read and what is written.
# The same from a shell:
#   grep -rnE '(^|[^A-Za-z0-9_])(FileRecord|LeggoInFile|SalvoInCopia|CopiaDiLavoro|SalvataggioMappa|LeggoFileRecord|AggiornoChecksumMappa|LeggoMappa|ScrivoMappaPerNumero)([^A-Za-z0-9_]|$)' src/screens
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "CheckSetFiles.cmake needs -DROOT=...")
endif()

set(means "FileRecord|LeggoInFile|SalvoInCopia|CopiaDiLavoro|SalvataggioMappa|LeggoFileRecord|AggiornoChecksumMappa|LeggoMappa|ScrivoMappaPerNumero")
set(pattern "[^A-Za-z0-9_](${means})[^A-Za-z0-9_]")

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/screens/*.cpp ${ROOT}/src/screens/*.h)
list(SORT files)
set(errors)
foreach(file ${files})
  file(READ ${ROOT}/${file} text)
  # A name at the very start or end of the file has a character either side too.
  set(rest "\n${text}\n")
  set(line 0)
  while(TRUE)
    string(REGEX MATCH "${pattern}" found "${rest}")
    if(found STREQUAL "")
      break()
    endif()
    set(name "${CMAKE_MATCH_1}")
    # The name's line: the newlines before it, the character in front of it included.
    string(FIND "${rest}" "${found}" at)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX REPLACE "[^\n]" "" newlines "${before}")
    string(LENGTH "${newlines}" count)
    math(EXPR line "${line} + ${count}")
    list(APPEND errors "${file}:${line}: reads or writes a set file itself (${name}): call the set's reader or writer in src/ecu or src/files")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endwhile()
endforeach()

list(LENGTH errors count)
if(count GREATER 0)
  list(SORT errors COMPARE NATURAL)
  foreach(error ${errors})
    message(NOTICE "${error}")
  endforeach()
  message(FATAL_ERROR "${count} set-file read(s) or write(s) in src/screens/")
endif()
message(STATUS "No file of src/screens/ reads or writes a set file itself")
