// The title banner: loads title.txt into the terrain layer and slides it across the screen.
#pragma once

void title_banner();
