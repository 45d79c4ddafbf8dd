// A mode over the editing mode: the help, the level list, the rectangle mark, the playtest. Modes stand in a
// stack; the top one gets every input first and draws last, and one that does not take an input
// hands it to the mode below it (under the lowest: the editing mode). The editor underneath
// keeps its state; a mode borrows the screen and gives it back when it closes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

// The record of a level file that the level being edited came from.
struct LevelOrigin {
  std::string file;
  std::int64_t record = 0;
  std::string name;  // GBK, as stored
};

// What a mode may ask of the one that holds it (the workbench): the status line's message, the
// level file, and where the level being edited came from.
class ModeHost {
 public:
  virtual void say(std::string_view text) = 0;
  virtual const std::string& level_file() const = 0;
  virtual const std::optional<LevelOrigin>& level_origin() const = 0;
  virtual void set_origin(std::optional<LevelOrigin> origin) = 0;

 protected:
  ~ModeHost() = default;
};

// Where the picture shown puts the field, and the room a mode may draw over: the editor screen
// itself (full) or the small picture of a window smaller than it.
struct Canvas {
  bool small = false;
  int cols = 0, rows = 0;  // the window
  // The room over which a mode may draw a box of its own.
  int top = 0, left = 0, height = 0, width = 0;
  // The field rows shown, from first_row, and where: field row first_row on screen row
  // field_line, field column c from screen column field_left + c * cell_width.
  int first_row = 0, shown_rows = 0, field_line = 0, field_left = 0, cell_width = 2;

  // The screen position of field cell (row, col); false where the picture does not show it.
  bool cell_on_screen(int row, int col, int& screen_row, int& screen_col) const;
  // The field cell at a screen position; false where none is shown.
  bool cell_at(int screen_row, int screen_col, int& row, int& col) const;
};

class Mode {
 public:
  virtual ~Mode() = default;
  // A key or an arrow while this mode is on top. True when the mode took it; false passes it
  // down. The mode may ask to be closed (close_me) while handling it.
  virtual bool key(ModeHost& host, const con::Input& in) = 0;
  // A mouse event while this mode is on top; a mode that covers the field takes them all.
  virtual bool mouse(ModeHost& host, const con::MouseEvent& event) = 0;
  // Draws over the picture, the lowest mode first.
  virtual void draw(ModeHost& host, const Canvas& canvas) = 0;
  // The window's size changed; the next draw has the new canvas.
  virtual void resize(ModeHost& host) { (void)host; }
  // Taken off the stack.
  virtual void close(ModeHost& host) { (void)host; }
  // A mode that runs on a clock of its own and draws the whole field (the playtest) gets every
  // frame while on top, with or without an input, and its ticks (Input::tick) through key(); the
  // editor commands and the level's watchers get nothing meanwhile, and the editor's colours
  // leave the field to it.
  virtual bool owns_frames() const { return false; }
  // One whole frame of a mode that owns the frames, while it is on top: the frame's input (null
  // when the wait for one ended without any) acted on, then, unless that closed the mode, its
  // picture drawn over the one the canvas describes and presented. Nothing under it is composed.
  virtual void own_frame(ModeHost& host, const Canvas& canvas, const con::Input* in) {
    (void)host;
    (void)canvas;
    (void)in;
  }

  void close_me() { closing_ = true; }
  bool closing() const { return closing_; }

 private:
  bool closing_ = false;
};
