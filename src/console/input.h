// The inputs the console model reads, as values: a mouse event, a key's press or release, and
// one whole input of the editor run. The console model and its back ends both speak them.
#pragma once

namespace con {

// A press, drag, release or wheel turn of the mouse, where the terminal reports them.
struct MouseEvent {
  enum Kind : unsigned char { press, drag, release, wheel_up, wheel_down };
  Kind kind = press;
  int button = 0;  // 0 left, 1 middle, 2 right
  int col = 0, row = 0;  // the screen's cell
};

// A key's press, repeat or release, where the terminal reports them apart (see set_key_events).
// code: the key byte the key gives without the report (Enter 0x0D, Esc 0x1B, a letter as typed
// without Shift, with Ctrl its control byte), or with `arrow` the code byte of an arrow key.
struct KeyEvent {
  enum Action : unsigned char { press, repeat, release };
  Action action = press;
  int code = 0;
  bool arrow = false;
};

// The keys without a character that a dropped input may name, for the additions to give a
// meaning; none for every other (Delete, Insert, a function key). They never give key bytes.
enum class NamedKey : unsigned char { none, home, end, page_up, page_down };

// One whole input, as the editor run reads it: a key byte, an arrow key (its prefix byte and
// its code byte as one), a mouse event, a change of the window's size, or the time asked for
// with wake_at (tick).
struct Input {
  // dropped: a key without a character other than an arrow (Home, Delete, a function key),
  // which gives the editor commands nothing; tick: the time asked for with wake_at
  // key_event: a press, repeat or release reported as such (set_key_events)
  enum Kind : unsigned char { key, arrow, mouse, resize, dropped, tick, key_event };
  Kind kind = key;
  // key: the byte; arrow: the code byte ('H' up, 'P' down, 'K' left, 'M' right; any other
  // code byte is an arrow that no one answers)
  int code = 0;
  MouseEvent event;  // mouse: the event
  KeyEvent stroke;   // key_event: the event; code is its code too
  NamedKey named = NamedKey::none;  // dropped: which key, where it is one of those named
};

}  // namespace con
