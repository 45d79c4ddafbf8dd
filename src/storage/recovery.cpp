// The recovery file: its place, reading it back, and the writer thread.
#include "storage/recovery.h"

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "storage/level_file.h"
#include "storage/level_reader.h"

namespace {

// The name of the recovery file comes from a hash of the level file's absolute path; the path
// itself is kept beside it, so that two paths with one hash cannot be taken for each other.
std::string hash_name(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

struct Place {
  std::filesystem::path record, path_file;
  std::string path_bytes;
};

std::optional<Place> place_of(const std::string& level_file) {
  const std::filesystem::path folder = recovery_detail::state_folder();
  if (folder.empty()) return std::nullopt;
  Place p;
  p.path_bytes = recovery_detail::path_bytes(recovery_detail::absolute(level_file));
  const std::string name = hash_name(p.path_bytes);
  p.record = folder / (name + ".txt");
  p.path_file = folder / (name + ".path");
  return p;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::filesystem::path recovery_path(const std::string& level_file) {
  const std::optional<Place> p = place_of(level_file);
  return p ? p->record : std::filesystem::path();
}

std::optional<LevelData> recovery_load(const std::string& level_file) {
  const std::optional<Place> p = place_of(level_file);
  if (!p) return std::nullopt;
  const std::optional<std::string> path = read_file(p->path_file);
  if (!path || *path != p->path_bytes + "\n") return std::nullopt;
  const std::optional<std::string> bytes = read_file(p->record);
  if (!bytes) return std::nullopt;
  LevelReader reader(bytes_source(*bytes), nullptr);
  ReadLevel r;
  if (!reader.next(r)) return std::nullopt;
  return r.level;
}

struct RecoveryWriter::State {
  std::mutex mutex;
  std::condition_variable wake, done;
  std::thread thread;
  bool stop = false;
  bool has_pending = false;
  bool busy = false;
  std::string pending_file;
  LevelData pending;
  bool failed = false;
  std::uint64_t written = 0;
  std::uint64_t offered = 0;
  std::string path_written;  // the path file this process has written, and what it holds

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || has_pending; });
      if (!has_pending) return;  // stopping, nothing left to write
      const std::string file = pending_file;
      const LevelData level = pending;
      has_pending = false;
      busy = true;
      lock.unlock();
      const bool ok = write(file, level);
      lock.lock();
      busy = false;
      failed = !ok;
      if (ok) ++written;
      done.notify_all();
    }
  }

  bool write(const std::string& file, const LevelData& level) {
    const std::optional<Place> p = place_of(file);
    if (!p || !recovery_detail::make_folder(p->record.parent_path())) return false;
    // The path file is written once per place, and again should it have gone.
    const std::string key = p->path_file.string() + '\n' + p->path_bytes;
    std::error_code e;
    if (path_written != key || !std::filesystem::exists(p->path_file, e)) {
      if (!recovery_detail::replace_file(p->path_file, p->path_bytes + "\n")) return false;
      path_written = key;
    }
    std::string record;
    save_level(record, level);
    return recovery_detail::replace_file(p->record, record);
  }
};

RecoveryWriter::RecoveryWriter() : state_(new State) {}

RecoveryWriter::~RecoveryWriter() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
  delete state_;
}

void RecoveryWriter::offer(const std::string& level_file, const LevelData& level) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->pending_file = level_file;
    state_->pending = level;
    state_->has_pending = true;
    ++state_->offered;
    if (!state_->thread.joinable()) state_->thread = std::thread([s = state_] { s->run(); });
  }
  state_->wake.notify_one();
}

void RecoveryWriter::flush() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->done.wait(lock, [&] { return !state_->has_pending && !state_->busy; });
}

bool RecoveryWriter::last_failed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->failed;
}

std::uint64_t RecoveryWriter::files_written() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->written;
}

std::uint64_t RecoveryWriter::levels_offered() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->offered;
}

RecoveryWriter& recovery_writer() {
  static RecoveryWriter writer;
  return writer;
}
