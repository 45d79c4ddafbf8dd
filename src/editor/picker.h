// The level list over the editor's field: 'o' opens it; w/s or the arrows move, j or Enter
// opens the level marked (the level state becomes that record exactly as stored; cursor and
// module stay), q or Esc closes it unchanged. It offers the previous editor run's level and the
// recovered level first, then every record of the level file. Nothing in it writes the file.
#pragma once

// Takes the key that opens the list: runs the list until it is closed and returns true (the
// editor's frame then rebuilds and redraws everything). Any other key: false, nothing done.
bool picker_key(int key);
