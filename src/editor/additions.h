// The program's additions to the editor (undo, the level list, recovery, painting tools, the
// status line): one place that joins them to an editor run through its hooks. The classic
// program never installs them, and then every editor run is exactly its own steps.
#pragma once

// Installs the additions' hooks for every later editor run.
void additions_install();
