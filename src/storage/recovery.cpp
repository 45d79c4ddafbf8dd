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

#include "storage/digest.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"
#include "storage/replace_file.h"

namespace {

// The name of a recovery file starts with a hash of the level file's absolute path; the path
// itself is kept beside it, so that two paths with one hash cannot be taken for each other.
std::string hash_name(const std::string& bytes) {
  return digest_text(digest_bytes(bytes));
}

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

// How many files this session has kept for later: each later one is named apart from them.
std::atomic<int> kept_files{0};

// This session's part of the name: a session that kept a file writes its later ones under
// another name.
std::string own_session() {
  const int kept = kept_files.load();
  return recovery_detail::session_name() + (kept == 0 ? std::string() : "-k" + std::to_string(kept));
}

std::optional<Place> place_of(const std::string& level_file) {
  const std::filesystem::path folder = recovery_detail::state_folder();
  if (folder.empty()) return std::nullopt;
  return place_named(folder, hash_name(path_bytes_of(level_file)) + "-" + own_session());
}

// The path file: the level file's path on its first line; then, where they apply, the record
// the level came from ("record N" and the name's bytes in hex) and "kept".
std::string path_file_text(const std::string& path, const RecordOrigin& origin, bool kept) {
  std::string text = path + "\n";
  if (origin.number > 0) {
    text += "record " + std::to_string(origin.number) + " ";
    static const char digits[] = "0123456789abcdef";
    for (unsigned char c : origin.name) {
      text += digits[c >> 4];
      text += digits[c & 15];
    }
    text += "\n";
  }
  if (kept) text += "kept\n";
  return text;
}

// Reads a path file's text back; false when it is not `path`'s.
bool read_path_file(const std::string& text, const std::string& path, RecordOrigin& origin, bool& kept) {
  if (text.compare(0, path.size() + 1, path + "\n") != 0) return false;
  std::size_t at = path.size() + 1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == "kept") {
      kept = true;
      continue;
    }
    // "record N HEX": a line of another shape, or one that does not read, names no record.
    if (line.compare(0, 7, "record ") != 0) continue;
    const std::size_t blank = line.find(' ', 7);
    const std::string number = line.substr(7, blank == std::string::npos ? std::string::npos : blank - 7);
    const std::string hex = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (number.empty() || number.size() > 18 || number.find_first_not_of("0123456789") != std::string::npos ||
        hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
      continue;
    RecordOrigin o;
    o.number = std::stoll(number);
    for (std::size_t i = 0; i < hex.size(); i += 2) o.name += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    if (o.number > 0) origin = o;
  }
  return true;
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
  const std::string own = hash + "-" + own_session();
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
    RecoveredLevel r;
    if (!named || !read_path_file(*named, path, r.origin, r.kept)) continue;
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

void recovery_end_session(const std::string& level_file) { recovery_writer().end_session(level_file); }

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
  RecordOrigin pending_origin;
  bool failed = false;
  std::uint64_t written = 0;
  std::uint64_t offered = 0;
  // The places this session holds the lock of and has written the path file of.
  std::vector<std::filesystem::path> held;
  // What the path file of each place was last written with: by the writer, or while it waits.
  std::vector<std::pair<std::filesystem::path, std::string>> path_texts;

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || has_pending; });
      if (!has_pending) return;  // stopping, nothing left to write
      const std::string file = pending_file;
      const LevelData level = pending;
      const RecordOrigin origin = pending_origin;
      has_pending = false;
      busy = true;
      lock.unlock();
      const bool ok = write_record(file, level, origin);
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

  // The text the path file of `path_file` was last written with, or null.
  std::string* path_text(const std::filesystem::path& path_file) {
    for (auto& [at, text] : path_texts)
      if (at == path_file) return &text;
    return nullptr;
  }

  bool write_record(const std::string& file, const LevelData& level, const RecordOrigin& origin) {
    const std::optional<Place> p = place_of(file);
    if (!p || !recovery_detail::make_folder(p->record.parent_path())) return false;
    // The lock first: from then on no other session takes these files for a crash's.
    std::error_code e;
    const std::string text = path_file_text(path_bytes_of(file), origin, false);
    std::string* written = path_text(p->path_file);
    if (!is_held(p->lock) || !std::filesystem::exists(p->path_file, e) || written == nullptr || *written != text) {
      if (!is_held(p->lock)) {
        if (!recovery_detail::hold_lock(p->lock)) return false;
        std::lock_guard<std::mutex> guard(mutex);
        held.push_back(p->lock);
      }
      if (written != nullptr) written->clear();
      if (!replace_file(p->path_file, text)) return false;
      if (written != nullptr) {
        *written = text;
      } else {
        path_texts.emplace_back(p->path_file, text);
      }
    }
    std::string record;
    save_level(record, level);
    return replace_file(p->record, record);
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

void RecoveryWriter::offer(const std::string& level_file, const LevelData& level, const RecordOrigin& origin) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->pending_file = level_file;
    state_->pending = level;
    state_->pending_origin = origin;
    state_->has_pending = true;
    ++state_->offered;
    if (!state_->thread.joinable()) state_->thread = std::thread([s = state_] { s->run(); });
  }
  state_->wake.notify_one();
}

void RecoveryWriter::end_session(const std::string& level_file) {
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

void RecoveryWriter::keep_session(const std::string& level_file) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->done.wait(lock, [&] { return !state_->has_pending && !state_->busy; });
  const std::optional<Place> p = place_of(level_file);
  if (!p) return;
  const auto at = std::find(state_->held.begin(), state_->held.end(), p->lock);
  if (at == state_->held.end()) return;  // nothing written: nothing to keep
  std::string* written = state_->path_text(p->path_file);
  std::error_code e;
  if (written != nullptr && std::filesystem::exists(p->record, e)) {
    // "kept" added to what the path file says, before the lock goes: at no moment does the
    // file look like the crash's it is not. Should that fail, it is still offered, as a crash's.
    std::string text = *written + "kept\n";
    if (replace_file(p->path_file, text)) *written = std::move(text);
  }
  recovery_detail::release_lock(p->lock);
  recovery_detail::remove_file(p->lock);
  state_->held.erase(at);
  // The kept files are no longer this session's: later offers go under a name of their own.
  ++kept_files;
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
