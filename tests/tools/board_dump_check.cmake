# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the board-dump tool: cmake -DTOOL=<path to board-dump> -P board_dump_check.cmake
#
# The tool prints the blocks of the 15 × 15 partition the game builds from a
# generator seed, one "L T R B" line each, then an "arrangement" line with the
# shuffled entries of all blocks. Bad arguments give a usage text on stderr
# and exit status 2.

if(NOT DEFINED TOOL OR NOT EXISTS "${TOOL}")
  message(FATAL_ERROR "run with -DTOOL=<path to board-dump>, got '${TOOL}'")
endif()

# Every failed check is reported with SEND_ERROR, which lets the remaining
# checks run and still makes the script exit with a failure.

# ---- Known output ----------------------------------------------------------
# The whole output for the arguments after `expected`, with nothing on stderr.
function(expect_output expected)
  execute_process(COMMAND "${TOOL}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(JOIN " " args ${ARGN})
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
    message(SEND_ERROR "board-dump ${args}: status ${rc}\n--- stdout\n${out}--- expected\n${expected}--- stderr\n${err}")
  endif()
endfunction()

# Seed 2, largest side 18, cells of 10 × 8 pixels: the draws of the formula
# give eight blocks; block 0 is 2 × 13 cells, block 1 spans 10 columns under it.
set(expected [[
0 0 21 105
0 104 101 121
20 0 41 105
40 0 51 89
40 88 131 105
50 0 151 89
100 104 151 121
130 88 151 105
arrangement 4 3 0 5 1 6 2 7
]])
expect_output("${expected}" 2 18 10 8)

# The largest seed parses as well and gives its own partition.
set(expected [[
0 0 106 21
0 20 71 36
0 35 106 41
0 40 64 76
63 40 106 76
70 20 106 36
arrangement 1 0 4 3 2 5
]])
expect_output("${expected}" 4294967295 18 7 5)

# A game never starts solved. Seed 24 at side 18: the 55 swaps leave both
# blocks in place, so further swaps drawn below the block count exchange
# them. Seed 30: the first partition is one block, so it is drawn again.
set(expected [[
0 0 141 121
140 0 151 121
arrangement 1 0
]])
expect_output("${expected}" 24 18 10 8)
set(expected [[
0 0 21 49
0 48 51 65
0 64 121 121
20 0 151 25
20 24 151 49
50 48 91 65
90 48 111 57
90 56 151 65
110 48 151 57
120 64 141 81
120 80 151 121
140 64 151 81
arrangement 9 7 5 6 0 4 10 2 3 1 8 11
]])
expect_output("${expected}" 30 18 10 8)

# ---- Tiling and arrangement ------------------------------------------------
# Every block lies on cell boundaries, one pixel beyond its last cell, is 1 …
# side cells a side, and the blocks together cover each of the 225 cells once.
# The arrangement is a permutation of the blocks, not the identity, whose
# last entry is fixed: the 55 swaps never move the last block, and these
# seeds are scrambled by them alone.
function(check_board seed side cw ch)
  set(what "board-dump ${seed} ${side} ${cw} ${ch}")
  execute_process(COMMAND "${TOOL}" ${seed} ${side} ${cw} ${ch}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(SEND_ERROR "${what}: status ${rc}, stderr '${err}'")
    return()
  endif()
  if(NOT out MATCHES "\n$")
    message(SEND_ERROR "${what}: output does not end with a new line")
    return()
  endif()
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  list(POP_BACK lines last)
  list(LENGTH lines count)

  set(index 0)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)$")
      message(SEND_ERROR "${what}: line ${index} is '${line}'")
      return()
    endif()
    set(l ${CMAKE_MATCH_1})
    set(t ${CMAKE_MATCH_2})
    set(r ${CMAKE_MATCH_3})
    set(b ${CMAKE_MATCH_4})
    math(EXPR c0 "${l} / ${cw}")
    math(EXPR r0 "${t} / ${ch}")
    math(EXPR w "(${r} - 1 - ${l}) / ${cw}")
    math(EXPR h "(${b} - 1 - ${t}) / ${ch}")
    math(EXPR lx "${cw} * ${c0}")
    math(EXPR ty "${ch} * ${r0}")
    math(EXPR rx "${cw} * (${c0} + ${w}) + 1")
    math(EXPR by "${ch} * (${r0} + ${h}) + 1")
    math(EXPR c1 "${c0} + ${w}")
    math(EXPR r1 "${r0} + ${h}")
    if(NOT "${l} ${t} ${r} ${b}" STREQUAL "${lx} ${ty} ${rx} ${by}" OR w LESS 1 OR h LESS 1
       OR w GREATER side OR h GREATER side OR c1 GREATER 15 OR r1 GREATER 15)
      message(SEND_ERROR "${what}: block ${index} '${line}' is not ${w} x ${h} cells within the grid")
      return()
    endif()
    if(index EQUAL 0 AND NOT (l EQUAL 0 AND t EQUAL 0))
      message(SEND_ERROR "${what}: block 0 is '${line}', not at the top left")
    endif()
    math(EXPR c1 "${c1} - 1")
    math(EXPR r1 "${r1} - 1")
    foreach(x RANGE ${c0} ${c1})
      foreach(y RANGE ${r0} ${r1})
        if(DEFINED cell_${x}_${y})
          message(SEND_ERROR "${what}: cell ${x},${y} in blocks ${cell_${x}_${y}} and ${index}")
          return()
        endif()
        set(cell_${x}_${y} ${index})
      endforeach()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  foreach(x RANGE 14)
    foreach(y RANGE 14)
      if(NOT DEFINED cell_${x}_${y})
        message(SEND_ERROR "${what}: cell ${x},${y} is in no block")
        return()
      endif()
    endforeach()
  endforeach()

  if(NOT last MATCHES "^arrangement( [0-9]+)+$")
    message(SEND_ERROR "${what}: last line is '${last}'")
    return()
  endif()
  string(REPLACE " " ";" entries "${last}")
  list(POP_FRONT entries)
  list(LENGTH entries entryCount)
  if(NOT entryCount EQUAL count)
    message(SEND_ERROR "${what}: ${entryCount} arrangement entries for ${count} blocks")
    return()
  endif()
  list(GET entries -1 lastEntry)
  math(EXPR lastBlock "${count} - 1")
  if(NOT lastEntry EQUAL lastBlock)
    message(SEND_ERROR "${what}: the last block shows ${lastEntry}, it never takes part in a swap")
  endif()
  set(sorted ${entries})
  list(SORT sorted COMPARE NATURAL)
  set(identity "")
  foreach(i RANGE ${lastBlock})
    list(APPEND identity ${i})
  endforeach()
  if(NOT sorted STREQUAL identity)
    message(SEND_ERROR "${what}: arrangement '${last}' is not a permutation of the blocks")
  endif()
  if(entries STREQUAL identity)
    message(SEND_ERROR "${what}: the game starts solved")
  endif()
endfunction()

foreach(side 18 10 8 4 1)
  foreach(seed 0 1 26407 86399999 3000000000)
    check_board(${seed} ${side} 10 8)
  endforeach()
endforeach()
check_board(777 4 1 1)
check_board(4242 10 13 3)

# Largest side 1: one-cell blocks in column order, never shuffled past the last.
execute_process(COMMAND "${TOOL}" 5 1 3 2 OUTPUT_VARIABLE out RESULT_VARIABLE rc)
string(REGEX MATCHALL "[^\n]+" lines "${out}")
list(LENGTH lines n)
list(GET lines 1 second)
list(GET lines 15 sixteenth)
list(GET lines 224 lastBlock)
if(NOT rc EQUAL 0 OR NOT n EQUAL 226 OR NOT second STREQUAL "0 2 4 5"
   OR NOT sixteenth STREQUAL "3 0 7 3" OR NOT lastBlock STREQUAL "42 28 46 31")
  message(SEND_ERROR "board-dump 5 1 3 2: ${n} lines, block 1 '${second}', block 15 '${sixteenth}', block 224 '${lastBlock}'")
endif()

# The same arguments give the same output.
execute_process(COMMAND "${TOOL}" 31337 8 9 9 OUTPUT_VARIABLE first)
execute_process(COMMAND "${TOOL}" 31337 8 9 9 OUTPUT_VARIABLE again)
if(NOT first STREQUAL again)
  message(SEND_ERROR "board-dump 31337 8 9 9 gives different output on a second run")
endif()

# ---- Bad arguments ---------------------------------------------------------
function(expect_usage)
  execute_process(COMMAND "${TOOL}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^usage: board-dump SEED SIDE CELLW CELLH\n")
    message(SEND_ERROR "board-dump ${ARGN}: status ${rc}, stdout '${out}', stderr '${err}'")
  endif()
endfunction()

expect_usage()
expect_usage(1)
expect_usage(1 18 10)
expect_usage(1 18 10 10 5)
expect_usage(abc 18 10 10)
expect_usage(-1 18 10 10)
expect_usage(4294967296 18 10 10)
expect_usage(+1 18 10 10)
expect_usage(1 18x 10 10)
expect_usage(1 18 10.5 10)
expect_usage(1 18 10 2147483648)
expect_usage(1 0x12 10 10)
expect_usage("1 18" 10 10 10)
# An empty argument, which a list would drop.
execute_process(COMMAND "${TOOL}" 1 18 "" 10
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^usage: board-dump")
  message(SEND_ERROR "board-dump 1 18 '' 10: status ${rc}, stdout '${out}', stderr '${err}'")
endif()
