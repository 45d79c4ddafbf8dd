// The title banner: loads title.txt into the terrain layer and slides it across the screen.
#pragma once

void title_banner();

// The banner's first step: fills map_down from title.txt in the working directory, or with the
// built-in picture when that file cannot be read.
void load_title_picture();
