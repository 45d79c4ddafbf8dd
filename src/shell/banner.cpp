// The title banner (not built yet: start-up goes straight to the menu).
#include "shell/banner.h"

void title_banner() {}
