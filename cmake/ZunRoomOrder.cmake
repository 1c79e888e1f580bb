# Rooms (the folders under src/) form a stack: a room includes headers only of rooms below
# it in ZUN_ROOM_ORDER, which lists them from the bottom up. A cycle between rooms starts
# with one include that runs back up the stack, so every source under src/ is read for
# `#include "<room>/..."` and the check fails on such an include, naming file and line. A
# folder under src/ that is missing from the order fails too: a new room takes its place in
# the order when it is made.
#
# Configure runs the check (include this file, call zun_check_room_order); the build runs
# it again through `cmake -P` whenever a source changes. ZUN_SOURCE_DIR and ZUN_ROOM_ORDER
# ("|" between rooms) are the script's input; the check's own test runs it on a fixture tree.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(zun_check_room_order source_dir order)
  file(GLOB rooms LIST_DIRECTORIES true RELATIVE "${source_dir}/src" "${source_dir}/src/*")
  set(found "")
  foreach(room ${rooms})
    if(IS_DIRECTORY "${source_dir}/src/${room}" AND NOT room IN_LIST order)
      string(APPEND found "  src/${room}: room missing from the room order\n")
    endif()
  endforeach()
  file(GLOB_RECURSE files "${source_dir}/src/*")
  foreach(f ${files})
    file(RELATIVE_PATH rel "${source_dir}" "${f}")
    string(REGEX MATCH "^src/([^/]+)/" _ "${rel}")
    set(room "${CMAKE_MATCH_1}")
    list(FIND order "${room}" rank)
    if(rank LESS 0)
      continue()
    endif()
    file(READ "${f}" text)
    # A leading newline lets one pattern anchor every directive at a line start.
    set(text "\n${text}")
    set(rest "${text}")
    set(offset 0)
    while(TRUE)
      string(REGEX MATCH "\n[ \t]*#[ \t]*include[ \t]*\"[^/\"\n]+/[^\"\n]*\"" m "${rest}")
      if(NOT m)
        break()
      endif()
      string(FIND "${rest}" "${m}" pos)
      string(LENGTH "${m}" len)
      string(REGEX MATCH "\"([^/\"]+)/" _ "${m}")
      set(included "${CMAKE_MATCH_1}")
      list(FIND order "${included}" target)
      if(target GREATER rank)
        math(EXPR at "${offset} + ${pos}")
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX REPLACE "[^\n]" "" newlines "${before}")
        string(LENGTH "${newlines}" line)
        math(EXPR line "${line} + 1")
        string(STRIP "${m}" shown)
        string(APPEND found "  ${rel}:${line}: ${shown} (${room} is below ${included})\n")
      endif()
      math(EXPR cut "${pos} + ${len}")
      math(EXPR offset "${offset} + ${cut}")
      string(SUBSTRING "${rest}" ${cut} -1 rest)
    endwhile()
  endforeach()
  if(found)
    string(REPLACE ";" " " shown_order "${order}")
    message(FATAL_ERROR
      "The room order is broken:\n${found}"
      "A room includes only rooms listed before it in ZUN_ROOM_ORDER (${shown_order}); "
      "move the shared part down to a room below both, or let the lower room ask through "
      "a signal or a host interface it declares.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" order "${ZUN_ROOM_ORDER}")
  zun_check_room_order("${ZUN_SOURCE_DIR}" "${order}")
endif()
