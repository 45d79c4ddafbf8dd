// The save dialog's additions for a level that came from a record: a choice to replace that
// record, the name prompt starting with its name, a note when an appended name is one the file
// holds already, and where the level was saved, for the edit command to say at its end.
#pragma once

#include <string>

class Workbench;

// Joins them to the save dialog for the workbench's runs.
void save_choices_install(Workbench& bench);
// Takes them away again, if they are this workbench's.
void save_choices_uninstall(Workbench& bench);

// Where the last save of this process went ("map.txt #7"), "" when nothing was saved.
const std::string& save_choices_saved_where();
