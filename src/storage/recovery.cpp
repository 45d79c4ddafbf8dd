// The recovery files: their places, the sessions that left them, reading them back, and the
// writer thread.
#include "storage/recovery.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "storage/level_file.h"
#include "storage/level_reader.h"

namespace {

// The name of a recovery file starts with a hash of the level file's absolute path; the path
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

std::atomic<int> write_delay_ms{0};

// A path file holds one path and its line end.
constexpr std::size_t kPathFileMax = 8192;

// The three files of one session of one level file: "<hash>-<session>.txt", ".path", ".lock".
// Files of an earlier version are named "<hash>.txt" and ".path", with no lock.
struct Place {
  std::filesystem::path record, path_file, lock;
};

Place place_named(const std::filesystem::path& folder, const std::string& stem) {
  return Place{folder / (stem + ".txt"), folder / (stem + ".path"), folder / (stem + ".lock")};
}

std::string path_bytes_of(const std::string& level_file) {
  return recovery_detail::path_bytes(recovery_detail::absolute(level_file));
}

std::optional<Place> place_of(const std::string& level_file) {
  const std::filesystem::path folder = recovery_detail::state_folder();
  if (folder.empty()) return std::nullopt;
  return place_named(folder, hash_name(path_bytes_of(level_file)) + "-" + recovery_detail::session_name());
}

// The name of a file of the folder as bytes.
std::string file_name(const std::filesystem::path& p) { return recovery_detail::path_bytes(p.filename()); }

}  // namespace

std::filesystem::path recovery_path(const std::string& level_file) {
  const std::optional<Place> p = place_of(level_file);
  return p ? p->record : std::filesystem::path();
}

std::vector<RecoveredLevel> recovery_orphans(const std::string& level_file) {
  std::vector<RecoveredLevel> out;
  const std::filesystem::path folder = recovery_detail::state_folder();
  if (folder.empty()) return out;
  const std::string path = path_bytes_of(level_file);
  const std::string hash = hash_name(path);
  const std::string own = hash + "-" + recovery_detail::session_name();
  std::error_code e;
  for (std::filesystem::directory_iterator it(folder, e), end; !e && it != end; it.increment(e)) {
    const std::string name = file_name(it->path());
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
    const std::string stem = name.substr(0, name.size() - 4);
    if (stem.compare(0, hash.size(), hash) != 0) continue;
    if (stem.size() != hash.size() && stem[hash.size()] != '-') continue;
    if (stem == own) continue;
    const Place p = place_named(folder, stem);
    if (recovery_detail::lock_held(p.lock)) continue;  // its session is still running
    const std::optional<std::string> named = recovery_detail::read_bounded(p.path_file, kPathFileMax, nullptr);
    if (!named || *named != path + "\n") continue;
    RecoveredLevel r;
    r.record = p.record;
    const std::optional<std::string> bytes = recovery_detail::read_bounded(p.record, kRecoveryFileMax, &r.changed);
    if (!bytes) continue;
    LevelReader reader(bytes_source(*bytes), nullptr);
    ReadLevel level;
    if (!reader.next(level)) continue;
    r.level = level.level;
    out.push_back(std::move(r));
  }
  std::stable_sort(out.begin(), out.end(), [](const RecoveredLevel& a, const RecoveredLevel& b) {
    return a.changed != b.changed ? a.changed > b.changed : a.record < b.record;
  });
  return out;
}

std::optional<LevelData> recovery_load(const std::string& level_file) {
  std::vector<RecoveredLevel> all = recovery_orphans(level_file);
  if (all.empty()) return std::nullopt;
  return all.front().level;
}

void recovery_discard(const RecoveredLevel& orphan) {
  std::filesystem::path stem = orphan.record;
  stem.replace_extension();
  const Place p = place_named(stem.parent_path(), file_name(stem));
  // Should its session be running again after all, its file stays.
  if (recovery_detail::lock_held(p.lock)) return;
  recovery_detail::remove_file(p.record);
  recovery_detail::remove_file(p.path_file);
  recovery_detail::remove_file(p.lock);
}

void recovery_end_session(const std::string& level_file) { recovery_writer().end(level_file); }

void recovery_clean_temporaries() {
  const std::filesystem::path folder = recovery_detail::state_folder();
  if (folder.empty()) return;
  std::vector<std::filesystem::path> left;
  std::error_code e;
  for (std::filesystem::directory_iterator it(folder, e), end; !e && it != end; it.increment(e)) {
    const std::string name = file_name(it->path());
    auto ends_with = [&](const char* end) {
      const std::string e(end);
      return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    // "<stem>.txt.<pid>.tmp" or "<stem>.path.<pid>.tmp": the session's own, while it runs. A
    // path or lock file without its record is what a session killed before its first record
    // leaves.
    const std::string stem = name.substr(0, name.find('.'));
    const Place p = place_named(folder, stem);
    const bool temporary = ends_with(".tmp");
    if (!temporary && !ends_with(".path") && !ends_with(".lock")) continue;
    if (recovery_detail::lock_held(p.lock)) continue;
    std::error_code missing;
    if (!temporary && std::filesystem::exists(std::filesystem::symlink_status(p.record, missing))) continue;
    left.push_back(it->path());
  }
  for (const auto& p : left) recovery_detail::remove_file(p);
}

std::string recovery_time_text(std::int64_t changed) {
  const std::time_t t = static_cast<std::time_t>(changed);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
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
  // The places this session holds the lock of and has written the path file of.
  std::vector<std::filesystem::path> held;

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

  bool is_held(const std::filesystem::path& lock) {
    std::lock_guard<std::mutex> guard(mutex);
    return std::find(held.begin(), held.end(), lock) != held.end();
  }

  bool write(const std::string& file, const LevelData& level) {
    const std::optional<Place> p = place_of(file);
    if (!p || !recovery_detail::make_folder(p->record.parent_path())) return false;
    // The lock first: from then on no other session takes these files for a crash's.
    std::error_code e;
    if (!is_held(p->lock) || !std::filesystem::exists(p->path_file, e)) {
      if (!is_held(p->lock)) {
        if (!recovery_detail::hold_lock(p->lock)) return false;
        std::lock_guard<std::mutex> guard(mutex);
        held.push_back(p->lock);
      }
      if (!recovery_detail::replace_file(p->path_file, path_bytes_of(file) + "\n")) return false;
    }
    std::string record;
    save_level(record, level);
    if (const int ms = write_delay_ms.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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

void RecoveryWriter::end(const std::string& level_file) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->done.wait(lock, [&] { return !state_->has_pending && !state_->busy; });
  const std::optional<Place> p = place_of(level_file);
  if (!p) return;
  // The record goes first: a file without its record is no crash's, whatever its lock.
  recovery_detail::remove_file(p->record);
  recovery_detail::remove_file(p->path_file);
  const auto at = std::find(state_->held.begin(), state_->held.end(), p->lock);
  if (at != state_->held.end()) {
    recovery_detail::release_lock(p->lock);
    recovery_detail::remove_file(p->lock);
    state_->held.erase(at);
  }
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

void recovery_set_write_delay(int ms) { write_delay_ms = ms; }

RecoveryWriter& recovery_writer() {
  static RecoveryWriter writer;
  return writer;
}
