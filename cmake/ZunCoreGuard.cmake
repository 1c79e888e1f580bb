# Core code (src/<room>/core, src/platform: library zuncore) builds without widgets and
# QScintilla. The include path alone does not keep them out: <QWidget> is not found
# there, but <QtWidgets/QWidget> and <Qsci/qsciscintilla.h> are, through Qt's top-level
# include folder. So every core source is read for an include of a header from the
# widget modules or QScintilla, in any spelling, or of one of our own ui/ headers.
#
# Configure runs the check (include this file, call zun_check_core_includes); the build
# runs it again through `cmake -P` whenever a core source changes, since an edited file
# does not make CMake configure again. ZUN_SOURCE_DIR and ZUN_FORBIDDEN_DIRS ("|"
# between folders) are the script's input.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Folders whose headers core code must not include: every name in them is refused,
# so <QMessageBox>, <qmessagebox.h> and <QtWidgets/QMessageBox> alike.
function(zun_core_forbidden_dirs out)
  set(dirs)
  foreach(module Widgets PrintSupport)
    get_target_property(incs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(d ${incs})
      if(d MATCHES "/Qt${module}$" AND IS_DIRECTORY "${d}")
        list(APPEND dirs "${d}")
      endif()
    endforeach()
  endforeach()
  if(IS_DIRECTORY "${QSCINTILLA_INCLUDE_DIR}/Qsci")
    list(APPEND dirs "${QSCINTILLA_INCLUDE_DIR}/Qsci")
  endif()
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

function(zun_check_core_includes source_dir forbidden_dirs)
  file(GLOB files ${source_dir}/src/*/core/* ${source_dir}/src/platform/*)
  set(forbidden_names)
  foreach(dir ${forbidden_dirs})
    file(GLOB names RELATIVE "${dir}" "${dir}/*")
    list(APPEND forbidden_names ${names})
  endforeach()
  set(found "")
  foreach(f ${files})
    file(READ "${f}" text)
    # A leading newline lets one pattern anchor every directive at a line start.
    set(text "\n${text}")
    set(rest "${text}")
    set(offset 0)
    while(TRUE)
      string(REGEX MATCH "\n[ \t]*#[ \t]*include[ \t]*[<\"][^>\"\n]+[>\"]" m "${rest}")
      if(NOT m)
        break()
      endif()
      string(FIND "${rest}" "${m}" pos)
      string(LENGTH "${m}" len)
      string(REGEX MATCH "[<\"]([^>\"]+)[>\"]$" _ "${m}")
      set(header "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^.*/" "" base "${header}")
      set(bad FALSE)
      if(header MATCHES "^(QtWidgets|QtPrintSupport|QtOpenGLWidgets|Qsci)/"
         OR header MATCHES "(^|/)ui/"
         OR (header STREQUAL base AND header IN_LIST forbidden_names))
        set(bad TRUE)
      endif()
      if(bad)
        math(EXPR at "${offset} + ${pos}")
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX REPLACE "[^\n]" "" newlines "${before}")
        string(LENGTH "${newlines}" line)
        math(EXPR line "${line} + 1")
        file(RELATIVE_PATH rel "${source_dir}" "${f}")
        string(STRIP "${m}" shown)
        string(APPEND found "  ${rel}:${line}: ${shown}\n")
      endif()
      math(EXPR cut "${pos} + ${len}")
      math(EXPR offset "${offset} + ${cut}")
      string(SUBSTRING "${rest}" ${cut} -1 rest)
    endwhile()
  endforeach()
  if(found)
    message(FATAL_ERROR
      "Core code includes widget or QScintilla headers:\n${found}"
      "Code under src/<room>/core and src/platform (library zuncore) must build without "
      "QtWidgets, QtPrintSupport and QScintilla; move the widget part to src/<room>/ui.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" dirs "${ZUN_FORBIDDEN_DIRS}")
  zun_check_core_includes("${ZUN_SOURCE_DIR}" "${dirs}")
endif()
