# Shows that the set-file check catches a screen reading or writing a set file itself: runs it
# on the fixture tree (one screen opening a record file with FileRecord and saving one with
# SalvoInCopia beside a set's reader called with the working file's name and a name that only
# starts like a means, and a file of ecu reading its file) and passes only if it fails naming
# the screen's two lines, and those only.
#   cmake -DCHECK=<CheckSetFiles.cmake> -DFIXTURE=<folder> -P ExpectCaught.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(expected
  "src/screens/group/Screen.cpp:12: reads or writes a set file itself (FileRecord)"
  "src/screens/group/Screen.cpp:13: reads or writes a set file itself (SalvoInCopia)")
set(named TRUE)
set(listed)
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    set(named FALSE)
  endif()
  string(APPEND listed "\n  ${line}")
endforeach()
if(code EQUAL 0 OR NOT named OR NOT out MATCHES "[ \n]2 set-file read\\(s\\) or write\\(s\\) in src/screens/")
  message(FATAL_ERROR "The check should fail on the fixture tree naming only${listed}\n"
    "but it ended with ${code}:\n${out}")
endif()
message(STATUS "The set-file check caught the record file opened and the file saved by a screen")
