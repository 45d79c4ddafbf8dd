// The read-ahead source: a ring of pieces that one thread fills and the reader empties.
#include "storage/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kPieces = 4;
constexpr std::size_t kPieceSize = std::size_t{1} << 17;

class ReadAhead {
 public:
  explicit ReadAhead(LevelReader::Source source) : source_(std::move(source)) {
    for (auto& piece : pieces_) piece.bytes.resize(kPieceSize);
    thread_ = std::thread([this] { fill(); });
  }
  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::ptrdiff_t take(char* buf, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_ > 0 || ended_; });
    if (full_ == 0) return failed_ ? -1 : 0;
    Piece& piece = pieces_[first_];
    lock.unlock();
    // The piece is the reader's until it is handed back: the filler does not touch it.
    const std::size_t n = std::min(size, piece.size - taken_);
    std::memcpy(buf, piece.bytes.data() + taken_, n);
    taken_ += n;
    if (taken_ == piece.size) {
      taken_ = 0;
      lock.lock();
      first_ = (first_ + 1) % kPieces;
      --full_;
      lock.unlock();
      changed_.notify_all();
    }
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  struct Piece {
    std::vector<char> bytes;
    std::size_t size = 0;
  };

  void fill() {
    for (std::size_t next = 0;; next = (next + 1) % kPieces) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return full_ < kPieces || stop_; });
        if (stop_) return;
      }
      // A piece is filled to its end unless the source ends or fails first.
      Piece& piece = pieces_[next];
      piece.size = 0;
      bool end = false, failed = false;
      while (piece.size < kPieceSize) {
        const std::ptrdiff_t got = source_(piece.bytes.data() + piece.size, kPieceSize - piece.size);
        if (got <= 0) {
          end = true;
          failed = got < 0;
          break;
        }
        piece.size += static_cast<std::size_t>(got);
      }
      {
        std::lock_guard lock(mutex_);
        if (piece.size > 0) ++full_;
        if (end) {
          ended_ = true;
          failed_ = failed;
        }
      }
      changed_.notify_all();
      if (end) return;
    }
  }

  LevelReader::Source source_;
  Piece pieces_[kPieces];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t first_ = 0;   // the piece the reader empties next
  std::size_t full_ = 0;    // pieces filled and not yet emptied
  std::size_t taken_ = 0;   // bytes of the first piece already handed out
  bool ended_ = false, failed_ = false, stop_ = false;
  std::thread thread_;
};

}  // namespace

LevelReader::Source read_ahead_source(LevelReader::Source source) {
  auto ahead = std::make_shared<ReadAhead>(std::move(source));
  return [ahead](char* buf, std::size_t size) { return ahead->take(buf, size); };
}
