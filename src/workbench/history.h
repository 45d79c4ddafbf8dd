// Undo and redo for one editor run: every frame that changed the level state (the tank and base
// records and the terrain; the unit layer is derived and not part of it) becomes one change,
// kept as just the fields and cells that differ, so that `u` can give back the state before it
// and Ctrl-R make it again.
//
// How a run uses it (the workbench does this): run_start before the first frame;
// input_read for every input a frame reads, before any addition or the editor commands
// see it; take_key offers a key; frame_end after the frame's rebuild, with the frame's change,
// records what differs from the state before the frame.
#pragma once

#include <cstddef>
#include <memory>

inline constexpr int kUndoKey = 'u';
inline constexpr int kRedoKey = 0x12;  // Ctrl-R

// Changes held; beyond this many the oldest is dropped.
inline constexpr std::size_t kHistoryDepth = 10000;

// What the last key of the run did, when it was the undo or the redo key; for a status line.
enum class HistoryEvent { none, undone, redone, nothing_to_undo, nothing_to_redo };
// The event in the program's words, "" for none.
const char* history_event_text(HistoryEvent event);

struct FrameChange;
struct HistoryState;

class History {
 public:
  History();
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // A new editor run: no changes, and the level state as it stands is where the run starts. A
  // level put into the state before the run is rebuilt first (the workbench does it), or what
  // the first frame's rebuild writes back into it becomes part of the first change.
  void run_start();

  // The run is over: the changes are dropped and their memory given back.
  void run_end();

  // This frame may change the level state, so its end compares and records what changed.
  // Called for every input a frame reads. Anything that changes the level state inside a frame
  // that read a key (a level opened from a list while a key is handled) needs nothing more: the
  // comparison at the frame's end catches it as one change. Something that changes the level
  // state in a frame without a key calls this itself.
  void input_read();

  // A stroke begins (on) or ends: every change made meanwhile becomes one change (a brush from
  // on to off, one mouse drag).
  void stroke(bool on);

  // Takes the undo and redo keys (true), leaves every other byte (false). Never give it the
  // code byte of an arrow key.
  bool take_key(int key);

  // After the frame's rebuild: records the frame's change, if `change` says the level state
  // differs from the state before the frame (the one answer the workbench works out per frame).
  void frame_end(const FrameChange& change);

  // Gives back the state before the last change and puts the cursor where that change was
  // made; false, with nothing changed, when there is nothing to undo.
  bool undo();
  // Makes the last undone change again and puts the cursor where it was made; false, with
  // nothing changed, when there is nothing to redo.
  bool redo();

  std::size_t undo_count() const;
  std::size_t redo_count() const;

  // The memory the held changes take, in bytes: their fields and cells and their bookkeeping.
  std::size_t bytes() const;

  // True when the frame that just ended changed the level state: a change, an undo or a redo.
  bool frame_changed_level() const;

  HistoryEvent last_event() const;

 private:
  void record();
  std::unique_ptr<HistoryState> s_;
};
