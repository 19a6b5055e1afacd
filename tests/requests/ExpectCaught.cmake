# Shows that the requests check catches a service byte written by hand in a screen and in a
# library below the screens: runs it on the fixture tree (one screen writing a read by
# char(0x21) and by QByteArray(1, 0x21), a seed request by "\x27\x01", a write by char{0x3B}
# and a keep-alive by '\x3E' and by static_cast<char>(0x3E) beside requests built by name and
# plain data bytes, a file of the diagnostics writing the stored fault codes' request by
# char(0x18) and as the first element of a byte builder's list, beside a service byte's value
# further in a list and a list passed to a function building no bytes, and a file of the link
# writing their bytes too) and passes only if it fails naming those lines, and those only.
#   cmake -DCHECK=<CheckRequests.cmake> -DFIXTURE=<folder> -P ExpectCaught.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(expected
  "src/diagnostics/Faults.cpp:12: writes the service byte by hand (char(0x18))"
  "src/diagnostics/Faults.cpp:17: writes the service byte by hand (Byte({0x18, ...}))"
  "src/diagnostics/Faults.cpp:17: writes the service byte by hand (Byte({ 0x3E }))"
  "src/screens/group/Screen.cpp:11: writes the service byte by hand (char(0x21))"
  "src/screens/group/Screen.cpp:12: writes the service byte by hand (\"\\x27...\")"
  "src/screens/group/Screen.cpp:13: writes the service byte by hand ('\\x3E')"
  "src/screens/group/Screen.cpp:18: writes the service byte by hand (QByteArray(1, 0x21))"
  "src/screens/group/Screen.cpp:19: writes the service byte by hand (char{0x3B})"
  "src/screens/group/Screen.cpp:20: writes the service byte by hand (static_cast<char>(0x3E))")
set(named TRUE)
set(listed)
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    set(named FALSE)
  endif()
  string(APPEND listed "\n  ${line}")
endforeach()
if(code EQUAL 0 OR NOT named OR NOT out MATCHES "[ \n]9 request\\(s\\) written by hand in src/ outside the link")
  message(FATAL_ERROR "The check should fail on the fixture tree naming only${listed}\n"
    "but it ended with ${code}:\n${out}")
endif()
message(STATUS "The requests check caught the reads, the seed request, the write and the keep-alives written by hand in a screen and the fault codes' requests in the diagnostics")
