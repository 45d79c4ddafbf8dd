// Keeps the work of editor runs: after every handled key that changed the level, the level goes
// to this session's recovery file of the level file, and a signal or a closed terminal that ends
// the program writes the last change first; a run that ends through its dialog takes the file
// away again. At the end of a run the level stays in memory for the level list, as do the levels
// that sessions which did not end left, found when a run starts.
#pragma once

#include <string>
#include <vector>

#include "storage/level_data.h"
#include "storage/recovery.h"

// The editor run hooks (see editor_run.h), called by the additions.
void safekeeping_run_start();
void safekeeping_frame_may_change();  // the frame read a key or a mouse event
struct FrameChange;
void safekeeping_frame_end(const FrameChange& change);
void safekeeping_run_end();
// The save dialog has ended, whatever its answer: the session's recovery file is taken away.
void safekeeping_dialog_end();

// The level of the previous editor run of this process as that run ended, or null.
const LevelData* previous_run_level();
// The newest level that the recovery files held when this run began, or null.
const LevelData* recovered_level();
// All of them, the newest first.
const std::vector<RecoveredLevel>& recovered_levels();
// What the status line says first in a run that found recovered levels, or "": that sessions
// did not end, when the last change was made and how to get it back.
std::string safekeeping_notice();
// The level list has put `level` into the level state. When it is one of the recovered levels,
// it is kept in this session's recovery file and the file it came from is taken away.
void safekeeping_level_opened(const LevelData* level);

// Forgets both, for tests.
void safekeeping_reset_for_test();
