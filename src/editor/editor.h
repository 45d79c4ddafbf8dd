// The editor's per-frame steps over the level state: key handling with placing and erasing,
// the rebuild of the unit layer, and the drawing of the editor screen.
#pragma once

#include "level/rules.h"

// Handles at most one waiting key byte: cursor moves, module steps, place, erase, finish.
void key_bianji();

// What key_bianji does with the byte it reads, for a key byte read already: the one way in for
// the additions, which read whole inputs themselves (an arrow is its prefix, which names no
// command, and its code byte).
void bianji_key(char key);

// Places the current module at the cursor, under the placing rules.
void fangzhi();

// Erases every unit whose centre is the cursor cell, and the terrain there.
void qingchu();

// The rule book's answer that the last placement, erasure or cursor step decided by (fangzhi,
// qingchu, and key_bianji's moves), kept for the additions to word on the status line: the same
// value, so a reason is shown exactly for what the command refused. The additions clear it
// before they hand a key on, so that what they find in it afterwards is the answer to that key.
extern rules::Answer bianji_answer;

// Rebuilds the unit layer from the records, clears the terrain under live tanks and takes
// covered bases off the level.
void gengxin_bianji();

// Draws the whole editor screen from the top-left corner over the previous frame.
void show_bianji();

// The source of a placed enemy's facing, called once per placed enemy: facing_rand unless a
// test points it elsewhere to choose the values and count the calls.
extern int (*bianji_rand)();

// The unseeded generator every build uses for facings: the same sequence of values in every
// process, from 0 to 32767. facing_rand_reset starts the sequence again, as a fresh process has it.
int facing_rand();
void facing_rand_reset();
