# Checks every #include of the sources under <ROOT>/src against the layers:
#   cmake -DROOT=<folder> -DMANIFEST=<LayerManifest.cmake> -P CheckLayers.cmake
# The manifest (written by cmake/Layers.cmake at configure time) gives each target its sources
# and the libraries it may use. An include "..." is looked for beside the including file, then
# under src/, an include <...> under src/ only; one that is no file of src/ (a system or
# generated header) is no layer's. The check fails, naming the file, the line and both
# libraries, when a source includes a header of a library its own does not use, and when a
# file of src/ belongs to no target or to two. Read by folders the same one way holds: two
# folders directly under src/ that include each other (one of them holding libraries of two
# bands) fail it too, naming an include each way. And a form lives among the screens: a class
# deriving from Form, QDialog or QWidget (directly, through one of Qt's widgets such as QLabel,
# or through a class that does, by name) in a file outside src/screens/, src/platform/ and
# src/shell/ fails it, naming the file and the line.
# The forms are followed by bare class name, so a class of another namespace that shares a
# form's name counts as that form. And a file declares its names in its library's namespace
# (or one nested in it): one that declares them in another library's namespace fails it, naming
# the file and the line; a forward declaration or a template specialisation may open another.
# Outside every namespace a file may declare, not define: a function, a class or a variable
# defined there fails it, naming the file and the line (main in a program's main file aside).
cmake_minimum_required(VERSION 3.25)
foreach(input ROOT MANIFEST)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "CheckLayers.cmake needs -D${input}=...")
  endif()
endforeach()
include(${MANIFEST})
set(errors)

foreach(target ${LAYER_TARGETS})
  foreach(file ${LAYER_SOURCES_${target}})
    if(DEFINED "owner_${file}" AND NOT "${owner_${file}}" STREQUAL target)
      list(APPEND errors "${file} is a source of both ${owner_${file}} and ${target}")
    endif()
    set("owner_${file}" ${target})
  endforeach()
endforeach()

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT files)
set(breaches 0)
foreach(file ${files})
  if(NOT DEFINED "owner_${file}")
    list(APPEND errors "${file} belongs to no library: add it to a target's sources (or configure the build again)")
    continue()
  endif()
  set(library ${owner_${file}})
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" included "${line}")
    # "..." is looked for beside the file first; <...> only on the include path.
    set(candidates "src/${included}")
    set(written "<${included}>")
    if(line MATCHES "include[ \t]*\"")
      list(PREPEND candidates "${folder}/${included}")
      set(written "\"${included}\"")
    endif()
    set(header)
    foreach(candidate ${candidates})
      cmake_path(NORMAL_PATH candidate)
      if(EXISTS ${ROOT}/${candidate} AND NOT IS_DIRECTORY ${ROOT}/${candidate})
        set(header ${candidate})
        break()
      endif()
    endforeach()
    if(NOT header OR NOT DEFINED "owner_${header}")
      continue()
    endif()
    # The folders under src/ that include one another, with the first include each way.
    string(REGEX MATCH "^src/[^/]+/" from_top "${file}")
    string(REGEX MATCH "^src/[^/]+/" to_top "${header}")
    if(from_top AND to_top AND NOT from_top STREQUAL to_top)
      string(REGEX REPLACE "^src/([^/]+)/$" "\\1" from_name "${from_top}")
      string(REGEX REPLACE "^src/([^/]+)/$" "\\1" to_name "${to_top}")
      if(NOT DEFINED "folder_${from_name}_${to_name}")
        set("folder_${from_name}_${to_name}" "${file} includes ${header}")
        list(APPEND folder_edges "${from_name}>${to_name}")
      endif()
    endif()
    set(other ${owner_${header}})
    if(other STREQUAL library OR other IN_LIST LAYER_USES_${library})
      continue()
    endif()
    # The line number, for the message: the newlines before the include's first occurrence.
    file(READ ${ROOT}/${file} text)
    string(FIND "${text}" "${line}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX REPLACE "[^\n]" "" newlines "${before}")
    string(LENGTH "${newlines}" number)
    math(EXPR number "${number} + 1")
    list(APPEND errors "${file}:${number}: includes ${written} (${header}) of library ${other}, but library ${library} does not depend on ${other}")
    math(EXPR breaches "${breaches} + 1")
  endforeach()
endforeach()

# The class heads with a base clause, by file: the name and the identifiers of its bases
# (template arguments included, so Control<QWidget> gives QWidget). Comments are dropped and
# "enum class" read as "enum" first.
set(heads)
foreach(file ${files})
  # Only a file with a line that may open a base clause is read whole: "class Name :" or a
  # "class Name" whose clause follows on the next line.
  file(STRINGS ${ROOT}/${file} marked
    REGEX "(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_:]*([ \t]+final)?[ \t]*(:[^:]|:?[ \t]*$)")
  if(NOT marked)
    continue()
  endif()
  file(READ ${ROOT}/${file} text)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" code "${text}")
  string(REGEX REPLACE "//[^\n]*" "" code "${code}")
  string(REGEX REPLACE "enum[ \t\r\n]+(class|struct)" "enum" code "${code}")
  string(REGEX MATCHALL "(class|struct)[ \t\r\n]+[A-Za-z_][A-Za-z0-9_:]*([ \t\r\n]+final)?[ \t\r\n]*:[^:;{][^;{]*[{]"
    found "${code}")
  foreach(head ${found})
    string(REGEX REPLACE "^(class|struct)[ \t\r\n]+([A-Za-z0-9_:]*[:])?([A-Za-z_][A-Za-z0-9_]*).*" "\\3" name "${head}")
    string(REGEX REPLACE "^(class|struct)[ \t\r\n]+[A-Za-z0-9_:]+([ \t\r\n]+final)?[ \t\r\n]*:" "" bases "${head}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" bases "${bases}")
    list(REMOVE_ITEM bases public protected private virtual)
    list(APPEND heads "${file}|${name}")
    set("bases_${file}|${name}" ${bases})
  endforeach()
endforeach()
# The forms by name, from the toolkit's to every class deriving from one. Qt's own widgets are
# forms too (a Label of the toolkit is a Control<QLabel>), so they start the set with Form.
set(forms Form QWidget
  QAbstractButton QAbstractItemView QAbstractScrollArea QAbstractSlider QAbstractSpinBox
  QCalendarWidget QCheckBox QColorDialog QColumnView QComboBox QCommandLinkButton QDateEdit
  QDateTimeEdit QDial QDialog QDialogButtonBox QDockWidget QDoubleSpinBox QErrorMessage
  QFileDialog QFocusFrame QFontComboBox QFontDialog QFrame QGraphicsView QGroupBox QHeaderView
  QInputDialog QKeySequenceEdit QLCDNumber QLabel QLineEdit QListView QListWidget QMainWindow
  QMdiArea QMdiSubWindow QMenu QMenuBar QMessageBox QOpenGLWidget QPlainTextEdit QProgressBar
  QProgressDialog QPushButton QRadioButton QRubberBand QScrollArea QScrollBar QSizeGrip QSlider
  QSpinBox QSplashScreen QSplitter QSplitterHandle QStackedWidget QStatusBar QTabBar QTabWidget
  QTableView QTableWidget QTextBrowser QTextEdit QTimeEdit QToolBar QToolBox QToolButton
  QTreeView QTreeWidget QUndoView QWizard QWizardPage)
set(grown TRUE)
while(grown)
  set(grown FALSE)
  foreach(head ${heads})
    string(REGEX REPLACE "^.*[|]" "" name "${head}")
    if(name IN_LIST forms)
      continue()
    endif()
    foreach(base ${bases_${head}})
      if(base IN_LIST forms)
        list(APPEND forms ${name})
        set("form_base_${name}" ${base})
        set(grown TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()
foreach(head ${heads})
  string(REGEX REPLACE "[|].*$" "" file "${head}")
  string(REGEX REPLACE "^.*[|]" "" name "${head}")
  if(file MATCHES "^src/(screens|platform|shell)/" OR NOT DEFINED "form_base_${name}")
    continue()
  endif()
  set(derived)
  foreach(base ${bases_${head}})
    if(base IN_LIST forms)
      set(derived ${base})
      break()
    endif()
  endforeach()
  if(NOT derived)
    continue()
  endif()
  file(READ ${ROOT}/${file} text)
  string(REGEX MATCH "(class|struct)[ \t\r\n]+([A-Za-z0-9_]+::)*${name}[ \t\r\n:]" written "${text}")
  string(FIND "${text}" "${written}" at)
  set(number 1)
  if(at GREATER -1)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX REPLACE "[^\n]" "" newlines "${before}")
    string(LENGTH "${newlines}" number)
    math(EXPR number "${number} + 1")
  endif()
  list(APPEND errors "${file}:${number}: class ${name} derives from ${derived}, a form outside src/screens/, src/platform/ and src/shell/: its place is a group of src/screens/")
endforeach()

# The namespaces: a file of src/ declares its names in its library's namespace, the namespace
# its folder maps to below (src/<library>/ by default), or in one nested in it (<namespace>::x).
# Another library's namespace may be opened at file scope only to forward-declare its classes
# or to specialise one of its templates (template<>): every other declaration there fails the
# check, naming the file, its line and both namespaces. Outside every namespace (at global
# scope) a file may forward-declare a class, declare a function or something extern, and name
# a type or a namespace with using or typedef; a definition there of a function, a class or a
# variable fails it, naming the file and the line, but main in a program's main file (main.cpp,
# or a file of a tools/ folder). The files directly in src/ (the program's wiring) belong to no
# library's namespace.
set(namespace_folders
  "src/kline/=kline"
  "src/ecu/images/=ecu::images"
  "src/ecu/=ecu"
  "src/screens/=screens")

# Checks the top level of one block written outside the file's library's namespace OWN: BODY
# holds its declarations ended by <semicolon>, each nested block as <lb><rb>, newlines kept,
# from line START. WHERE is the other library's namespace it is in, or empty at global scope;
# MAIN says main may be defined there.
function(check_block file own where start body main)
  # A macro's use on a line of its own (Q_DECLARE_METATYPE(...)) ends there, ; or not.
  foreach(pass 1 2)
    string(REGEX REPLACE "(^|\n)([ \t]*[A-Z][A-Z0-9_]*[ \t]*\\([^()\n]*\\))([ \t]*\n)" "\\1\\2<semicolon>\\3"
      body "${body}")
  endforeach()
  string(REGEX REPLACE "<rb>([ \t\r\n]*)<semicolon>" "<rb>\\1" body "${body}")
  string(REPLACE "<rb>" "<rb><semicolon>" body "${body}")
  string(REPLACE "<semicolon>" ";" declarations "${body}")
  set(line ${start})
  foreach(declaration IN LISTS declarations)
    # Its first line: the newlines before its first word.
    string(REGEX MATCH "^[ \t\r\n]*" lead "${declaration}")
    string(REGEX REPLACE "[^\n]" "" newlines "${lead}")
    string(LENGTH "${newlines}" count)
    math(EXPR at "${line} + ${count}")
    string(REGEX REPLACE "[^\n]" "" newlines "${declaration}")
    string(LENGTH "${newlines}" count)
    math(EXPR line "${line} + ${count}")
    string(REGEX REPLACE "[ \t\r\n]+" " " written "${declaration}")
    string(STRIP "${written}" written)
    if(written STREQUAL "" OR written MATCHES "^(class|struct|union) [A-Za-z_][A-Za-z0-9_:]*$"
       OR written MATCHES "^template ?< ?>")
      continue()
    endif()
    if(where)
      list(APPEND errors "${file}:${at}: declares names in namespace ${where}, but its library's namespace is ${own}: only a forward declaration or a template specialisation may open another library's namespace")
      continue()
    endif()
    if(NOT written MATCHES "<lb>")
      if(written MATCHES "^(extern|using|typedef|static_assert)[ (]"
         OR written MATCHES "^[^=]*\\)( ?(const|noexcept|override|final))*$")
        continue()
      endif()
    elseif(main AND written MATCHES "^(int|auto) main ?\\(")
      continue()
    endif()
    string(REGEX REPLACE "<open>" "[" written "${written}")
    string(REGEX REPLACE "<close>" "]" written "${written}")
    if(written MATCHES "^(template ?<.*> ?)?(class|struct|union|enum( class| struct)?) ([A-Za-z_][A-Za-z0-9_]*)")
      set(what "class ${CMAKE_MATCH_4}")
    elseif(written MATCHES "([A-Za-z_][A-Za-z0-9_:~]*) ?\\(.*\\)[^=]*<lb> ?<rb>$")
      set(what "function ${CMAKE_MATCH_1}")
    elseif(written MATCHES "([A-Za-z_][A-Za-z0-9_]*)( ?\\[.*\\])? ?(=|<lb>|\\(|$)")
      set(what "variable ${CMAKE_MATCH_1}")
    else()
      set(what "name")
    endif()
    list(APPEND errors "${file}:${at}: defines the ${what} at global scope, outside every namespace, but its library's namespace is ${own}")
  endforeach()
  set(errors ${errors} PARENT_SCOPE)
endfunction()

foreach(file ${files})
  set(own)
  foreach(row ${namespace_folders})
    string(REGEX REPLACE "=.*$" "" prefix "${row}")
    string(REGEX REPLACE "^.*=" "" namespace "${row}")
    string(FIND "${file}" "${prefix}" at)
    if(at EQUAL 0)
      set(own ${namespace})
      break()
    endif()
  endforeach()
  if(NOT own)
    if(NOT file MATCHES "^src/([^/]+)/")
      continue()
    endif()
    set(own ${CMAKE_MATCH_1})
  endif()
  set(main FALSE)
  if(file MATCHES "(^|/)(main\\.cpp|tools/[^/]+\\.cpp)$")
    set(main TRUE)
  endif()
  file(READ ${ROOT}/${file} text)
  # Comments, literals and the preprocessor's lines out (newlines kept), list characters
  # hidden. A directive's continued line is made a directive of its own.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "/**/" code "${text}")
  string(REGEX REPLACE "//[^\n]*" "" code "${code}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" code "${code}")
  string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)+'" "''" code "${code}")
  string(REGEX REPLACE "\\\\\n" "\n#" code "${code}")
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" code "${code}")
  string(REPLACE ";" "<semicolon>" code "${code}")
  string(REPLACE "[" "<open>" code "${code}")
  string(REPLACE "]" "<close>" code "${code}")
  string(REGEX MATCHALL "namespace([ \t\r\n]+[A-Za-z_][A-Za-z0-9_:]*)?[ \t\r\n]*[{]|[{}]|\n|[^{}\n]+" tokens "${code}")
  # The block at file scope being read: own (the library's namespace or one in it), other
  # (another library's namespace, named in opened), anonymous, or global (a class, a function
  # or anything else braced outside every namespace).
  set(depth 0)
  set(number 1)
  set(block)
  set(global)
  foreach(token IN LISTS tokens)
    if(token STREQUAL "\n")
      math(EXPR number "${number} + 1")
      string(APPEND global "\n")
      if(block STREQUAL "other")
        string(APPEND body "\n")
      endif()
    elseif(token STREQUAL "{")
      if(depth EQUAL 0)
        set(block global)
        string(APPEND global "<lb>")
      elseif(depth EQUAL 1 AND block STREQUAL "other")
        string(APPEND body "<lb>")
      endif()
      math(EXPR depth "${depth} + 1")
    elseif(token STREQUAL "}")
      math(EXPR depth "${depth} - 1")
      if(depth EQUAL 0)
        if(block STREQUAL "other")
          check_block(${file} ${own} ${opened} ${opened_at} "${body}" FALSE)
        elseif(block STREQUAL "global")
          string(APPEND global "<rb>")
        endif()
        set(block)
      elseif(depth EQUAL 1 AND block STREQUAL "other")
        string(APPEND body "<rb>")
      endif()
    elseif(token MATCHES "^namespace([ \t\r\n]+([A-Za-z_][A-Za-z0-9_:]*))?")
      set(name "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "[^\n]" "" newlines "${token}")
      string(LENGTH "${newlines}" more)
      math(EXPR number "${number} + ${more}")
      string(APPEND global "${newlines}")
      if(depth EQUAL 0)
        if(name STREQUAL "")
          set(block anonymous)
        elseif(name STREQUAL own OR name MATCHES "^${own}::")
          set(block own)
        else()
          set(block other)
          set(opened ${name})
          set(opened_at ${number})
          set(body)
        endif()
      elseif(depth EQUAL 1 AND block STREQUAL "other")
        string(APPEND body "namespace ${name} <lb>${newlines}")
      endif()
      math(EXPR depth "${depth} + 1")
    elseif(depth EQUAL 0)
      string(APPEND global "${token}")
    elseif(depth EQUAL 1 AND block STREQUAL "other")
      string(APPEND body "${token}")
    endif()
  endforeach()
  check_block(${file} ${own} "" 1 "${global}" ${main})
endforeach()

foreach(edge ${folder_edges})
  string(REPLACE ">" ";" pair "${edge}")
  list(GET pair 0 from_name)
  list(GET pair 1 to_name)
  if(from_name STRLESS to_name AND DEFINED "folder_${to_name}_${from_name}")
    string(CONCAT cycle "src/${from_name}/ and src/${to_name}/ include each other: "
      "${folder_${from_name}_${to_name}}, ${folder_${to_name}_${from_name}} (a folder holds the "
      "libraries of one band, the ones above it go in a folder of their own)")
    list(APPEND errors "${cycle}")
  endif()
endforeach()

if(errors)
  foreach(error ${errors})
    message(NOTICE "${error}")
  endforeach()
  list(LENGTH errors count)
  message(FATAL_ERROR "${count} breach(es) of the layers, ${breaches} of them upward includes")
endif()
list(LENGTH files count)
message(STATUS "Layers kept: ${count} files of src/ include only their own library's and the libraries it depends on")
