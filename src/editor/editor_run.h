// One editor run: reset, frames until the finish key, the save dialog, the screen clear.
#pragma once

void bianji();
