// The console model that the game code talks to: a screen of cells with an output position,
// a keyboard that delivers bytes, fixed pauses, a screen clear and an echoed line input.
// Game code calls only these; which terminal (or test script) is behind them is the back end's
// business (backend.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"

// Hides the text cursor. Called at the start of every frame and menu pass.
void HideCursor();

// Moves the output position: x is the column, y the row (column first). What was written so
// far is put on the real screen first.
void gotoxy(int x, int y);

namespace con {

class Screen;

// Key byte prefixed to the code byte of an arrow key.
inline constexpr int kArrowPrefix = 0xE0;
inline constexpr int kEnter = 0x0D;
// The Escape key, and the byte that starts a terminal's escape sequences.
inline constexpr int kEscape = 0x1B;

// Non-zero when a key byte waits; removes nothing. May block only while nothing on the screen
// has changed since the last present, so the program's behaviour is that of a pure poll.
int kbhit();

// Removes and returns the next key byte (0..255). Only called after kbhit() reported a key.
int getch();

// Puts the screen up to date and pauses for the given milliseconds.
void pause_ms(int ms);

// Clears the whole screen and puts the output position at column 0, row 0.
void cls();

// Frames that present themselves (the additions' editor frames, the play): while on, gotoxy
// only moves the output position, and each frame ends with frame_done instead. Off (as the
// classic program always is), gotoxy puts the screen up to date, as it always did.
void set_frames_present_themselves(bool on);
bool frames_present_themselves();

// The frame is done: what it drew goes to the real screen now, in one present, and the next
// poll for an input (peek_input, kbhit) waits for one if none is there, as nothing drawn is
// left for a later present to show. One input, one frame, one present.
void frame_done();

// Moves the output position (column, row) without putting the screen up to date, unlike
// gotoxy: for drawing over a picture that is still being composed, so that the next present
// shows it whole.
void move_to(int col, int row);

// Writes UTF-8 text at the output position: ASCII takes one column, every other glyph two;
// "\n" goes to column 0 of the next line without erasing, "\b" one column left.
void print(std::string_view utf8);

// print() followed by a newline.
void puts(std::string_view utf8);

// The screen as written so far, to read back: what each cell shows, and whether a row changed
// (Screen::row_version).
const Screen& screen();

// Gives the cells [col, col + width) of a screen row a colour (Screen::paint). Only the colour
// changes: every glyph stays where it was written.
void paint(int row, int col, int width, Colour colour);

// True when the terminal behind the console can show colours (a back end's judgement; whether
// to use them is the program's).
bool terminal_has_colours();

// Asks the terminal to report the mouse, or to stop; given back with the terminal either way.
void set_mouse(bool on);

// Asks the terminal to report presses, repeats and releases of keys as key events, or to stop;
// given back with the terminal either way. A terminal that cannot goes on sending key bytes,
// and so does every terminal until it has answered.
void set_key_events(bool on);


// Looks at the next whole input without taking it: false when none waits. Keys come before a
// mouse event that came after them. Like kbhit, it may wait while nothing changed on the screen.
// What is not taken stays where it was: the key bytes for the next kbhit and getch.
bool peek_input(Input& input);
// Takes the input that peek_input just reported.
void take_input();
// True while key bytes read to look at a whole input are not taken yet; never waits.
bool input_held();

// The console's clock in milliseconds from an arbitrary start: the system's steady clock, or a
// test's virtual clock.
std::int64_t now_ms();
// Asks for a wake at the clock's time `deadline_ms`: peek_input's wait for an input ends there
// at the latest, and from then on peek_input reports one Input::tick where no key, mouse event
// or resize comes first. A later call replaces the deadline; taking the tick or wake_cancel
// ends it. kbhit knows nothing of it: its waits are as long as nothing happens.
void wake_at(std::int64_t deadline_ms);
void wake_cancel();

// The window's size in columns and rows.
void window_size(int& cols, int& rows);
// How many times the program came back from being stopped (Ctrl-Z, then fg) so far; the back
// end hears of each as a resize too.
int resumes();
// Below this size the back end shows a notice with the window's size instead of the screen;
// 176 x 44 (the widest screen) unless the program says the screens fit a smaller window.
void set_min_window(int cols, int rows);

// Echoed line input: puts the screen up to date, then reads one line as the user types it,
// echoed at the output position. The line comes back as UTF-8 without its line end, and the
// output position ends at column 0 of the next line. Returns false at end of input.
bool read_line(std::string& line);

// Typed lines as formatted input reads them, a piece at a time (the save dialog's prompts): what
// a read leaves of a line stays for the next read, in this prompt or a later one, as long as the
// console runs, as a console's own input does.
struct LineReading {
  std::string unread;         // the rest of the last line read, with its line end
  bool at_line_start = true;  // the prompts' output stands at column 0 of a line not written on
};
LineReading& line_reading();

// The next read_line starts with this UTF-8 text already typed, echoed as typed text is and
// edited as it is (Backspace, Ctrl-U); "" for none. Only the next read_line takes it.
void preset_line(std::string_view utf8);

}  // namespace con
