// Working out a rewrite. The reader says which records are readable and where the bytes of
// each lie: a readable record runs from the line end before its name line to the end of its
// terrain line. Whatever
// lies between two readable records (unreadable records, stray lines) is kept as one piece
// that is never split, with the count of records the reader found in it, so that every byte
// not asked for reaches the new file unchanged and the records keep their numbers.
#include "storage/rewrite_plan.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "level/level_format.h"
#include "storage/digest.h"
#include "storage/level_file.h"
#include "storage/level_name.h"
#include "storage/level_reader.h"
#include "storage/read_ahead.h"

namespace {

constexpr std::int64_t kCopyBuffer = std::int64_t{1} << 20;
// The UTF-8 byte-order mark that the reader skips at the start of a file.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::uint64_t hash_of(const std::string& bytes) { return digest_bytes(bytes); }

// A readable record (or a run of them kept whole): its number, where its bytes are, and a
// digest of its name.
struct Span {
  std::int64_t first = 0;  // a run of records kept whole: the number of its first; else `number`
  bool run = false;
  std::int64_t number = 0;
  std::uint64_t name_hash = 0;
  std::int64_t head = -1, name_begin = -1, name_end = -1, end = -1;
};

// A run of the old file: a readable record, a run of records kept whole, or what lies between
// two of them.
struct Item {
  std::int64_t from = 0, to = 0;
  std::int64_t records = 0;  // records the reader counted in it
  const Span* span = nullptr;
};

StorageReason read_failure() { return {StorageFault::read_failed, 0, 0, {}, errno != 0 ? errno : EIO}; }

// The readable records, where the reader places them, and the count of all, in one read.
// Nothing past the first readable record after record `enough` changes what an edit of the
// records up to `enough` does, so the read stops there (`whole` false); else it reads to the
// end, and `size` is where the bytes ended. Only the records for which `keep` is true are
// looked at one by one: the others, from the head of the first readable one of a row to the end
// of its last, are kept as one run, so that what the plan holds does not grow with the file.
template <class Keep>
bool read_records(const RewriteReadAt& read_at, const Keep& keep, std::int64_t enough, std::vector<Span>& spans,
                  std::int64_t& total, bool& whole, std::int64_t& size, StorageReason& reason) {
  // The file is read on a thread of its own, a few pieces ahead of the reader (and so a little
  // past the record where the read may stop). `offset` is that thread's until the reader has
  // read to the end: the thread has then made its last call.
  std::int64_t offset = 0;
  LevelReader reader(read_ahead_source([&read_at, &offset](char* buf, std::size_t size) {
                       const std::ptrdiff_t got = read_at(offset, buf, size);
                       if (got > 0) offset += got;
                       return got;
                     }),
                     nullptr);
  ReadLevel r;
  whole = true;
  bool in_run = false;  // the last of `spans` is a run that may go on
  while (reader.next(r)) {
    Span s;
    s.first = s.number = r.number;
    s.name_hash = hash_of(r.level.name);
    s.head = r.head;
    s.name_begin = r.name_begin;
    s.name_end = r.name_end;
    s.end = r.end;
    // The reader's places and the name it read must agree, or no edit may guess around them.
    if (s.head < 0 || (s.name_begin != s.head + 1 && s.name_begin != s.head + 2) ||
        s.name_end - s.name_begin != static_cast<std::int64_t>(r.level.name.size()) || s.end < s.name_end) {
      reason = {StorageFault::places_unknown};
      return false;
    }
    const bool last = s.number > enough;
    if (!last && !keep(s.number)) {
      if (in_run) {
        spans.back().number = s.number;
        spans.back().end = s.end;
      } else {
        s.run = true;
        spans.push_back(s);
        in_run = true;
      }
      continue;
    }
    in_run = false;
    spans.push_back(s);
    if (last) {
      whole = false;
      break;
    }
  }
  if (reader.read_failed()) {
    reason = read_failure();
    return false;
  }
  total = reader.records();
  if (whole) size = offset;
  return true;
}

// The name of a record as the writer writes it: the line after its own line end.
std::string_view name_of(std::string_view record) {
  const std::size_t from = record.starts_with(kRecordLineEnd) ? kRecordLineEnd.size() : record.starts_with("\n") ? 1 : 0;
  return record.substr(from, record.find_first_of("\r\n", from) - from);
}

bool read_range(const RewriteReadAt& read_at, std::int64_t from, std::int64_t to, std::string& out,
                StorageReason& reason) {
  out.assign(static_cast<std::size_t>(to - from), '\0');
  std::int64_t done = 0;
  while (from + done < to) {
    const std::ptrdiff_t got = read_at(from + done, out.data() + done, static_cast<std::size_t>(to - from - done));
    if (got <= 0) {
      reason = read_failure();
      return false;
    }
    done += got;
  }
  return true;
}

}  // namespace

bool rewrite_plan(const RewriteReadAt& read_at, std::int64_t size, const RewriteEdit& edit, RewritePlan& plan,
                  StorageReason& reason) {
  plan = RewritePlan{};
  std::vector<Span> spans;
  std::int64_t total = 0;
  bool whole = true;
  // The records up to the ones named, and the readable one after them (which tells what
  // stands beside them) decide the edit; a number outside the file needs the count of all.
  using Kind = RewriteEdit::Kind;
  std::int64_t enough = std::max(edit.record, edit.position);
  if (size < 0 || edit.position < 0 || (edit.kind != Kind::insert && edit.record < 1) ||
      ((edit.kind == Kind::move || edit.kind == Kind::insert) && edit.position < 1))
    enough = INT64_MAX;
  // Of the others, only the records beside the one changed and beside the position matter: what
  // stands before and after them, and where the position falls.
  const bool moved = edit.kind == Kind::move || edit.kind == Kind::insert;
  const auto keep = [&](std::int64_t number) {
    return (edit.kind != Kind::insert && number >= edit.record - 1 && number <= edit.record + 1) ||
           (moved && number >= edit.position - 1 && number <= edit.position + 1);
  };
  if (!read_records(read_at, keep, enough, spans, total, whole, size, reason)) return false;

  std::vector<Item> items;
  items.reserve(2 * spans.size() + 1);
  std::int64_t at = 0, counted = 0;
  for (const Span& s : spans) {
    items.push_back({at, s.head, s.first - 1 - counted, nullptr});
    items.push_back({s.head, s.end, s.number - s.first + 1, s.run ? nullptr : &s});
    at = s.end;
    counted = s.number;
  }
  // The rest of the file; read only in part, its count of records is not known, but no edit
  // then looks at it.
  items.push_back({at, size, whole ? total - counted : 0, nullptr});

  std::size_t target = items.size();
  if (edit.kind != Kind::insert) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].span != nullptr && items[i].span->number == edit.record) target = i;
    if (target == items.size()) {
      reason = edit.record < 1 || edit.record > total
                   ? StorageReason{StorageFault::no_record, edit.record, total}
                   : StorageReason{StorageFault::record_unreadable, edit.record};
      return false;
    }
    if (!edit.expect_name.empty() && hash_of(edit.expect_name) != items[target].span->name_hash) {
      reason = {StorageFault::record_changed, edit.record};
      return false;
    }
  }
  // Taken out, a record leaves what stood on either side of it side by side: two runs with
  // unreadable records in them would run together (where the first one ends cannot be told),
  // or an unreadable record would be the file's last. Neither way could the record be put
  // back where it was, so nothing that takes it away is done.
  auto strands = [&]() {
    const bool after_unreadable = items[target - 1].records > 0;
    const bool last = target + 2 == items.size();
    if (!after_unreadable || (items[target + 1].records == 0 && !last)) return false;
    reason = {last ? StorageFault::stuck_at_end : StorageFault::stuck_between, edit.record};
    return true;
  };
  const std::uint64_t moved_name = target < items.size() ? items[target].span->name_hash : 0;
  std::vector<RewritePiece> out;
  for (const Item& item : items) out.push_back({item.from, item.to, ""});

  switch (edit.kind) {
    case Kind::rename: {
      const Span& s = *items[target].span;
      out[target] = {s.head, s.name_begin, edit.bytes, true};
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(target) + 1, {s.name_end, s.end, "", true});
      break;
    }
    case Kind::replace:
    case Kind::remove: {
      if (edit.kind == Kind::remove && strands()) return false;
      const Item& item = items[target];
      if (!read_range(read_at, item.from, item.to, plan.record, reason)) return false;
      if (edit.kind == Kind::replace) {
        out[target] = {0, 0, edit.bytes, true};
      } else {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(target));
      }
      break;
    }
    case Kind::move:
    case Kind::insert: {
      const std::int64_t last = edit.kind == Kind::move ? total : total + 1;
      if (edit.position < 1 || edit.position > last) {
        reason = {StorageFault::no_position, edit.position, total};
        return false;
      }
      if (edit.kind == Kind::move && edit.position == edit.record) {
        plan.unchanged = true;
        return true;
      }
      if (edit.kind == Kind::move && strands()) return false;
      RewritePiece moving{0, 0, edit.bytes, true};
      if (edit.kind == Kind::move) {
        moving = out[target];
        moving.placed = true;
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(target));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(target));
      }
      // The first place with as many records before it as the position wants.
      std::int64_t before = 0;
      std::size_t place = 0;
      while (place < items.size() && before < edit.position - 1) before += items[place++].records;
      if (before != edit.position - 1) {
        reason = {StorageFault::position_between, edit.position};
        return false;
      }
      if (place == items.size() && items.back().records > 0) {
        // Written after an unreadable last record, its line end would join that record.
        reason = {StorageFault::last_unreadable};
        return false;
      }
      if (place == 0) {
        // The first record goes after whatever stands before the old first one (a byte-order
        // mark, empty lines), never in front of it; and what follows it must start with a line
        // end, which ends its terrain line.
        const std::int64_t first_to = items[0].to;
        std::string head;
        if (!read_range(read_at, 0, std::min<std::int64_t>(first_to, 5), head, reason)) return false;
        const std::int64_t mark =
            std::string_view(head).starts_with(kUtf8Bom) ? static_cast<std::int64_t>(kUtf8Bom.size()) : 0;
        const std::string_view rest = std::string_view(head).substr(static_cast<std::size_t>(mark));
        if (first_to > mark && !rest.starts_with("\n") && !rest.starts_with(kRecordLineEnd)) {
          reason = {StorageFault::first_unreadable};
          return false;
        }
        out[0] = {mark, first_to, ""};
        out.insert(out.begin(), {{0, mark, ""}, moving});
      } else {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(place), moving);
      }
      break;
    }
  }
  // What the check reads back: where the record the edit placed or renamed stands in the new
  // file, and the digest of the name it must have there.
  switch (edit.kind) {
    case Kind::remove: break;
    case Kind::rename: plan.placed_name = hash_of(edit.bytes); break;
    case Kind::replace:
    case Kind::insert: plan.placed_name = hash_of(std::string(name_of(edit.bytes))); break;
    case Kind::move: plan.placed_name = moved_name; break;
  }
  std::int64_t at_new = 0;
  for (const RewritePiece& p : out) {
    const std::int64_t length = p.to - p.from + static_cast<std::int64_t>(p.bytes.size());
    if (p.placed) {
      if (plan.placed_to == 0) plan.placed_from = at_new;
      plan.placed_to = at_new + length;
    }
    at_new += length;
  }
  plan.size = at_new;
  // Empty runs say nothing, and runs of the old file that follow each other are one: the
  // pieces are the new file, in as few copies as it takes.
  for (RewritePiece& p : out) {
    if (p.from >= p.to && p.bytes.empty()) continue;
    if (!plan.pieces.empty() && plan.pieces.back().bytes.empty() && plan.pieces.back().to == p.from && p.from < p.to) {
      plan.pieces.back().to = p.to;
      plan.pieces.back().bytes = std::move(p.bytes);
      continue;
    }
    plan.pieces.push_back(std::move(p));
  }
  for (RewritePiece& p : plan.pieces) p.placed = false;
  return true;
}

namespace {

// The bytes [from, to) of the new file as the plan makes them.
bool planned_bytes(const RewritePlan& plan, const RewriteReadAt& old_at, std::int64_t from, std::int64_t to,
                   std::string& out, StorageReason& reason) {
  out.clear();
  std::int64_t at = 0;
  std::string part;
  for (const RewritePiece& p : plan.pieces) {
    const std::int64_t copied = p.to - p.from, length = copied + static_cast<std::int64_t>(p.bytes.size());
    const std::int64_t a = std::max(from, at), b = std::min(to, at + length);
    if (a < b) {
      // The old file's part of the piece, then its own bytes.
      if (a - at < copied) {
        const std::int64_t upto = std::min(b - at, copied);
        if (!read_range(old_at, p.from + (a - at), p.from + upto, part, reason)) return false;
        out += part;
      }
      if (b - at > copied) {
        const std::int64_t first = std::max<std::int64_t>(a - at - copied, 0);
        out.append(p.bytes, static_cast<std::size_t>(first), static_cast<std::size_t>(b - at - copied - first));
      }
    }
    at += length;
    if (at >= to) break;
  }
  return true;
}

}  // namespace

bool rewrite_check(const RewriteReadAt& new_at, std::int64_t new_size, const RewriteReadAt& old_at,
                   const RewritePlan& plan, StorageReason& reason) {
  const StorageReason mismatch{StorageFault::check_mismatch};
  if (new_size != plan.size) {
    reason = mismatch;
    return false;
  }
  // Every place where the new file joins two pieces, or holds bytes of the edit's own, with
  // what stands on either side of it: where a plan gone wrong or a write that went astray would
  // show. The runs copied between them are the system's copies of the old file's bytes.
  constexpr std::int64_t kMargin = 1 << 16;
  std::vector<std::pair<std::int64_t, std::int64_t>> windows;
  std::int64_t at = 0;
  for (const RewritePiece& p : plan.pieces) {
    const std::int64_t copied = p.to - p.from;
    windows.emplace_back(at - kMargin, at + std::min(copied, kMargin));
    if (!p.bytes.empty()) windows.emplace_back(at + copied - kMargin, at + copied + static_cast<std::int64_t>(p.bytes.size()) + kMargin);
    at += copied + static_cast<std::int64_t>(p.bytes.size());
  }
  windows.emplace_back(at - kMargin, at);
  std::string want, got;
  std::int64_t checked = 0;  // the windows go forward: none is read twice
  for (auto [from, to] : windows) {
    from = std::clamp<std::int64_t>(std::max(from, checked), 0, plan.size);
    to = std::clamp<std::int64_t>(to, 0, plan.size);
    if (from >= to) continue;
    if (!planned_bytes(plan, old_at, from, to, want, reason)) return false;
    if (!read_range(new_at, from, to, got, reason)) return false;
    if (got != want) {
      reason = mismatch;
      return false;
    }
    checked = to;
  }
  // The record the edit placed reads as one whole record, of the name it should have.
  if (plan.placed_to > plan.placed_from) {
    std::string record;
    if (!read_range(new_at, plan.placed_from, plan.placed_to, record, reason)) return false;
    LevelReader reader(bytes_source(record), nullptr);
    ReadLevel r;
    const bool one = reader.next(r) && !reader.next(r) && reader.records() == 1 && reader.errors() == 0;
    if (!one || hash_of(r.level.name) != plan.placed_name) {
      reason = mismatch;
      return false;
    }
  }
  return true;
}

int rewrite_write_pieces(const RewritePlan& plan, const std::function<int(std::int64_t, std::int64_t)>& copy,
                         const std::function<int(const char*, std::size_t)>& write) {
  for (const RewritePiece& p : plan.pieces) {
    if (p.from < p.to)
      if (const int error = copy(p.from, p.to); error != 0) return error;
    if (!p.bytes.empty())
      if (const int error = write(p.bytes.data(), p.bytes.size()); error != 0) return error;
  }
  return 0;
}

int rewrite_copy_buffered(const RewriteReadAt& read_at, std::int64_t from, std::int64_t to,
                          const std::function<int(const char*, std::size_t)>& write) {
  std::vector<char> buf(static_cast<std::size_t>(std::min<std::int64_t>(to - from, kCopyBuffer)));
  for (std::int64_t at = from; at < to;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, kCopyBuffer));
    const std::ptrdiff_t got = read_at(at, buf.data(), want);
    if (got <= 0) return got < 0 && errno != 0 ? errno : EIO;
    if (const int error = write(buf.data(), static_cast<std::size_t>(got)); error != 0) return error;
    at += got;
  }
  return 0;
}

bool rewrite_edit_fits(const RewriteEdit& edit, StorageReason& reason) {
  using Kind = RewriteEdit::Kind;
  if (edit.kind == Kind::rename) {
    if (const StorageFault refusal = level_name_refusal(edit.bytes); refusal != StorageFault::none) {
      reason = {refusal};
      return false;
    }
  }
  if (edit.kind == Kind::replace || edit.kind == Kind::insert) {
    // The record's own line end opens it, then a name line with a name.
    const std::string_view b = edit.bytes;
    const std::size_t from = b.starts_with(kRecordLineEnd) ? kRecordLineEnd.size() : b.starts_with("\n") ? 1 : 0;
    const std::string_view name = b.substr(from, b.find_first_of("\r\n", from) - from);
    if (from == 0 || name.empty() || name.find_first_of(std::string_view(" \t\v\f\0", 5)) != name.npos) {
      reason = {StorageFault::bad_record};
      return false;
    }
  }
  return true;
}
