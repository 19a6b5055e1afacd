# Checks that the program builds its requests by name: a source or header under <ROOT>/src/
# outside the link (src/kline/, where the builders are) that writes a service byte by hand fails
# it, naming the file, the line and what it writes.
#   cmake -DROOT=<folder> -P CheckRequests.cmake
# By hand is, for the services the link names (kline/Servizi.h): a service byte as char(0x..),
# char{0x..}, static_cast<char>(0x..), QByteArray(1, 0x..), as a character '\x..', as the first
# byte of a string literal "\x..", or as the first element of a brace list passed to a byte
# builder (a function of src/ returning a QByteArray from a std::initializer_list, as
# Byte({0x18, 0x00, 0xFF, 0x00})); a service byte's value further in a list is data. A request
# is made by the link's builders there (kline::RichiestaLettura, RichiestaScrittura,
# RichiestaSeme...), the caller naming the local identifier and the data only.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "CheckRequests.cmake needs -DROOT=...")
endif()

# The link itself, which writes the service bytes of its builders.
set(link_folder "src/kline/")

# The service bytes, as the link names them: 0x10 0x11 0x14 0x17 0x18 0x1A 0x21 0x27 0x30 0x31
# 0x33 0x34 0x36 0x37 0x3B 0x3E 0x81.
set(service "(10|11|14|17|18|1[Aa]|21|27|30|31|33|34|36|37|3[Bb]|3[Ee]|81)")
set(by_hand
  "char\\([ \t]*0[xX]0*${service}[ \t]*\\)"
  "char{[ \t]*0[xX]0*${service}[ \t]*}"
  "static_cast<[ \t]*char[ \t]*>\\([ \t]*0[xX]0*${service}[ \t]*\\)"
  "QByteArray\\([ \t]*1[ \t]*,[ \t]*0[xX]0*${service}[ \t]*\\)"
  "'\\\\[xX]${service}'"
  "\"\\\\[xX]${service}")

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT files)

# The byte builders of src/: a list's first element passed to one of them is the request's
# service byte.
set(builders)
foreach(file ${files})
  file(STRINGS ${ROOT}/${file} declarations
    REGEX "QByteArray[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*\\([ \t]*(const[ \t]+)?std::initializer_list<")
  foreach(declaration ${declarations})
    string(REGEX REPLACE ".*QByteArray[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(.*" "\\1" name "${declaration}")
    list(APPEND builders ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES builders)
foreach(name ${builders})
  list(APPEND by_hand "[^A-Za-z0-9_]${name}[ \t]*\\([ \t]*{[ \t]*0[xX]0*${service}[ \t]*[,}]")
endforeach()
set(errors)
foreach(file ${files})
  string(FIND "${file}" "${link_folder}" at)
  if(at EQUAL 0)
    continue()
  endif()
  file(READ ${ROOT}/${file} text)
  foreach(pattern ${by_hand})
    # Each occurrence in turn, with its line: the newlines before it.
    set(rest "${text}")
    set(line 1)
    while(TRUE)
      string(REGEX MATCH "${pattern}" found "${rest}")
      if(found STREQUAL "")
        break()
      endif()
      string(FIND "${rest}" "${found}" at)
      string(SUBSTRING "${rest}" 0 ${at} before)
      string(REGEX REPLACE "[^\n]" "" newlines "${before}")
      string(LENGTH "${newlines}" count)
      math(EXPR line "${line} + ${count}")
      if(found MATCHES "^\"")
        string(APPEND found "...\"")
      elseif(found MATCHES "\\([ \t]*{")
        # A builder's list: its name and first element.
        string(SUBSTRING "${found}" 1 -1 found)
        string(REGEX REPLACE ",$" ", ...})" found "${found}")
        string(REGEX REPLACE "}$" "})" found "${found}")
      endif()
      list(APPEND errors "${file}:${line}: writes the service byte by hand (${found}): build the request with the link's builders (kline/Servizi.h)")
      string(SUBSTRING "${rest}" ${at} -1 rest)
      string(SUBSTRING "${rest}" 1 -1 rest)
    endwhile()
  endforeach()
endforeach()

list(LENGTH errors count)
if(count GREATER 0)
  list(SORT errors COMPARE NATURAL)
  foreach(error ${errors})
    message(NOTICE "${error}")
  endforeach()
  message(FATAL_ERROR "${count} request(s) written by hand in src/ outside the link")
endif()
message(STATUS "Every request of src/ outside the link is built by name")
