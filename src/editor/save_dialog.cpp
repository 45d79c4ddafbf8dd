// The save dialog (not built yet: no prompt, nothing saved).
#include "editor/save_dialog.h"

void save_dialog() {}
