// Keeps the work of editor runs: after every handled key that changed the level, the level goes
// to the recovery file of the level file; at the end of a run the level stays in memory for the
// level list, as does the recovered level that a run finds when it starts.
#pragma once

#include "storage/level_data.h"

// The editor run hooks (see editor_run.h), called by the additions.
void safekeeping_run_start();
void safekeeping_frame_may_change();  // the frame read a key or a mouse event
void safekeeping_frame_end();
void safekeeping_run_end();

// The level of the previous editor run of this process as that run ended, or null.
const LevelData* previous_run_level();
// The level that the recovery file held when this run began, or null.
const LevelData* recovered_level();

// Forgets both, for tests.
void safekeeping_reset_for_test();
