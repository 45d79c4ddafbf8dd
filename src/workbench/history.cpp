// The undo history of one editor run. The level state is seen as one row of 32-bit words (the
// fields of the twelve tank records, of the three base records, then the 3000 terrain cells);
// a change is a list of runs of consecutive words that the frame changed. Each run holds the
// values that the level state does not hold now: the old ones while the change is done, the
// new ones once it is undone, so undo and redo are the same swap.
//
// A change is found by comparison, not by knowing the commands: after a frame that read a key,
// the level state is compared with a copy of the state before the frame (the records field by
// field, the terrain a row at a time with memcmp), so whatever changed it (a placement with what
// the rebuild wrote back, an erase, a level opened from a list) is one change, and a key that
// changed nothing costs only the comparison.
#include "workbench/history.h"

#include "catalog/catalog.h"
#include "workbench/frame_change.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "level/level.h"
#include "level/level_data.h"

namespace {

constexpr int kTanks = 2 + kEnemies;  // play1, play2, the enemy slots
constexpr int kTankFields = 8;
constexpr int kBaseFields = 3;
constexpr int kTankWords = kTanks * kTankFields;
constexpr int kBaseWords = kBases * kBaseFields;
constexpr int kFirstCell = kTankWords + kBaseWords;
constexpr int kWords = kFirstCell + kRows * kCols;

// A run's header word: its first word's index times kRunScale plus its length.
constexpr std::int32_t kRunScale = 4096;
static_assert(kWords < kRunScale);

constexpr std::int32_t tank::*kTankField[kTankFields] = {
    &tank::x, &tank::y, &tank::live, &tank::life, &tank::dir, &tank::spare1, &tank::spare2, &tank::spare3};
constexpr std::int32_t base::*kBaseField[kBaseFields] = {&base::x, &base::y, &base::live};

// A set of records and a terrain grid, word by word.
struct Words {
  tank* tanks[kTanks];
  base* bases;
  std::int32_t (*cells)[kCols];

  std::int32_t& operator[](int i) const {
    if (i < kTankWords) return tanks[i / kTankFields]->*kTankField[i % kTankFields];
    if (i < kFirstCell) return bases[(i - kTankWords) / kBaseFields].*kBaseField[(i - kTankWords) % kBaseFields];
    return cells[(i - kFirstCell) / kCols][(i - kFirstCell) % kCols];
  }
};

Words words_of(tank& p1, tank& p2, tank (&enemies)[kEnemies], base (&bases)[kBases],
               std::int32_t (&cells)[kRows][kCols]) {
  Words w{{&p1, &p2}, bases, cells};
  for (int i = 0; i < kEnemies; ++i) w.tanks[2 + i] = &enemies[i];
  return w;
}

struct Change {
  std::uint32_t words;  // its runs' words in the pool, headers included
  std::int16_t row;     // the cursor when it was made
  std::int16_t col;
};

}  // namespace

struct HistoryState {
  LevelData before;  // the level state as the last frame left it
  Words level = words_of(play1, play2, enemy, jidi, map_down);
  Words was = words_of(before.play1, before.play2, before.enemy, before.jidi, before.map_down);

  std::deque<std::int32_t> pool;  // the runs of every change, oldest first
  std::deque<Change> changes;
  std::size_t done = 0;        // changes[0, done) can be undone, the rest redone
  std::size_t redo_words = 0;  // the pool's last words: those of the changes that can be redone
  std::vector<std::int32_t> scratch;  // the frame's runs, before they are kept

  bool watch = false;     // the frame read a key: compare at its end
  bool restored = false;  // a change was undone or redone since the last frame's end
  bool changed_level = false;
  // A stroke is open: the frames' changes wait in the level state, compared with `before` as
  // it was when the stroke began, and become one change when it ends.
  bool stroke = false;
  HistoryEvent event = HistoryEvent::none;
};

namespace {

// The runs of the words where `now` differs from `was`, each with `was`'s values.
void diff(const Words& now, const Words& was, std::vector<std::int32_t>& out) {
  out.clear();
  std::size_t header = 0;
  int next = -1;  // the word that would lengthen the last run
  auto add = [&](int i, std::int32_t old) {
    if (i != next) {
      header = out.size();
      out.push_back(i * kRunScale);
    }
    out.push_back(old);
    ++out[header];
    next = i + 1;
  };
  for (int t = 0; t < kTanks; ++t) {
    if (*now.tanks[t] == *was.tanks[t]) continue;
    for (int f = 0; f < kTankFields; ++f) {
      const int i = t * kTankFields + f;
      if (now[i] != was[i]) add(i, was[i]);
    }
  }
  for (int b = 0; b < kBases; ++b) {
    if (now.bases[b] == was.bases[b]) continue;
    for (int f = 0; f < kBaseFields; ++f) {
      const int i = kTankWords + b * kBaseFields + f;
      if (now[i] != was[i]) add(i, was[i]);
    }
  }
  // Mostly the terrain is as it was: one comparison of the whole grid says so.
  if (std::memcmp(now.cells, was.cells, sizeof(std::int32_t) * kRows * kCols) == 0) return;
  for (int row = 0; row < kRows; ++row) {
    if (std::memcmp(now.cells[row], was.cells[row], sizeof now.cells[row]) == 0) continue;
    for (int col = 0; col < kCols; ++col)
      if (now.cells[row][col] != was.cells[row][col]) add(kFirstCell + row * kCols + col, was.cells[row][col]);
  }
}

// Visits every word of the runs in [at, end): f(the level state's word, the same word of
// `before`, the stored value). Cells are walked by row and column, not found one by one.
template <typename It, typename F>
void walk(HistoryState& h, It at, It end, F f) {
  while (at != end) {
    const std::int32_t header = *at++;
    int i = header / kRunScale;
    int left = header % kRunScale;
    for (; left > 0 && i < kFirstCell; --left, ++i, ++at) f(h.level[i], h.was[i], *at);
    if (left == 0) continue;
    int row = (i - kFirstCell) / kCols;
    int col = (i - kFirstCell) % kCols;
    for (; left > 0; --left, ++at) {
      f(h.level.cells[row][col], h.was.cells[row][col], *at);
      if (++col == kCols) col = 0, ++row;
    }
  }
}

void take_in(std::int32_t& now, std::int32_t& was, std::int32_t) { was = now; }

// Exchanges the level state's words with the change's stored ones, keeps `before` in step and
// puts the cursor where the change was made.
void swap_in(HistoryState& h, const Change& c, std::size_t begin) {
  const auto at = h.pool.begin() + static_cast<std::ptrdiff_t>(begin);
  walk(h, at, at + c.words, [](std::int32_t& now, std::int32_t& was, std::int32_t& stored) {
    std::swap(now, stored);
    was = now;
  });
  gb_x = c.row;
  gb_y = c.col;
  h.restored = true;
}

}  // namespace

History::History() : s_(std::make_unique<HistoryState>()) {}
History::~History() = default;

void History::record() {
  HistoryState& h = *s_;
  diff(h.level, h.was, h.scratch);
  if (h.scratch.empty()) return;
  // A new change: what could have been redone is gone.
  h.pool.resize(h.pool.size() - h.redo_words);
  h.changes.resize(h.done);
  h.redo_words = 0;

  h.pool.insert(h.pool.end(), h.scratch.begin(), h.scratch.end());
  h.changes.push_back({static_cast<std::uint32_t>(h.scratch.size()), static_cast<std::int16_t>(gb_x),
                       static_cast<std::int16_t>(gb_y)});
  ++h.done;
  walk(h, h.scratch.begin(), h.scratch.end(), take_in);
  h.changed_level = true;

  if (h.changes.size() > kHistoryDepth) {
    h.pool.erase(h.pool.begin(), h.pool.begin() + h.changes.front().words);
    h.changes.pop_front();
    --h.done;
  }
}

void History::run_start() {
  run_end();
  level_capture(s_->before);
  s_->scratch.reserve(2 * kWords);
}

void History::run_end() {
  HistoryState& h = *s_;
  std::deque<std::int32_t>().swap(h.pool);
  std::deque<Change>().swap(h.changes);
  std::vector<std::int32_t>().swap(h.scratch);
  h.done = 0;
  h.redo_words = 0;
  h.watch = h.restored = h.changed_level = h.stroke = false;
  h.event = HistoryEvent::none;
}

void History::stroke(bool on) {
  if (s_->stroke && !on) record();
  s_->stroke = on;
}

void History::input_read() {
  s_->watch = true;
  s_->event = HistoryEvent::none;
}

bool History::take_key(int key) {
  HistoryState& h = *s_;
  // What a stroke did so far is one change, which the undo may take back; the stroke goes on.
  if ((key == kUndoKey || key == kRedoKey) && h.stroke) record();
  if (key == kUndoKey) {
    h.event = undo() ? HistoryEvent::undone : HistoryEvent::nothing_to_undo;
    return true;
  }
  if (key == kRedoKey) {
    h.event = redo() ? HistoryEvent::redone : HistoryEvent::nothing_to_redo;
    return true;
  }
  return false;
}

void History::frame_end(const FrameChange& change) {
  HistoryState& h = *s_;
  h.changed_level = h.restored;
  // After an undo or a redo this finds nothing: the state given back is one that a rebuild
  // already left as it was, and a rebuild of it changes nothing.
  if (h.watch && !h.stroke && change.level) record();
  h.watch = h.restored = false;
}

bool History::undo() {
  HistoryState& h = *s_;
  if (h.done == 0) return false;
  const Change c = h.changes[h.done - 1];
  const std::size_t end = h.pool.size() - h.redo_words;
  swap_in(h, c, end - c.words);
  h.redo_words += c.words;
  --h.done;
  return true;
}

bool History::redo() {
  HistoryState& h = *s_;
  if (h.done == h.changes.size()) return false;
  const Change c = h.changes[h.done];
  swap_in(h, c, h.pool.size() - h.redo_words);
  h.redo_words -= c.words;
  ++h.done;
  return true;
}

std::size_t History::undo_count() const { return s_->done; }

std::size_t History::redo_count() const { return s_->changes.size() - s_->done; }

std::size_t History::bytes() const {
  return s_->pool.size() * sizeof(std::int32_t) + s_->changes.size() * sizeof(Change);
}

bool History::frame_changed_level() const { return s_->changed_level; }

HistoryEvent History::last_event() const { return s_->event; }

const char* history_event_text(HistoryEvent event) {
  switch (event) {
    // TRANSLATORS: slot status
    case HistoryEvent::undone: return tr("已撤销");
    // TRANSLATORS: slot status
    case HistoryEvent::redone: return tr("已重做");
    // TRANSLATORS: slot status
    case HistoryEvent::nothing_to_undo: return tr("没有可撤销的修改");
    // TRANSLATORS: slot status
    case HistoryEvent::nothing_to_redo: return tr("没有可重做的修改");
    case HistoryEvent::none: break;
  }
  return "";
}
