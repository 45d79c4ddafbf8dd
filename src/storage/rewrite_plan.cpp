// Working out a rewrite. The reader says which records are readable and on which line each
// one's name stands; one pass over the line ends then places them: a readable record runs from
// the line end before its name line to the end of its terrain line, 16 lines further. Whatever
// lies between two readable records (unreadable records, stray lines) is kept as one piece
// that is never split, with the count of records the reader found in it, so that every byte
// not asked for reaches the new file unchanged and the records keep their numbers.
#include "storage/rewrite_plan.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "console/encoding.h"
#include "storage/level_format.h"
#include "storage/level_file.h"
#include "storage/level_name.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
// The UTF-8 byte-order mark that the reader skips at the start of a file.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::uint64_t hash_byte(std::uint64_t h, unsigned char b) { return (h ^ b) * 1099511628211ull; }

std::uint64_t hash_of(const std::string& bytes) {
  std::uint64_t h = kHashStart;
  for (char c : bytes) h = hash_byte(h, static_cast<unsigned char>(c));
  return h;
}

// A readable record: where the reader found it, and where its bytes are.
struct Span {
  std::int64_t number = 0;
  std::int64_t line = 0;  // of its name
  std::uint64_t name_hash = 0;
  std::int64_t head = -1, name_begin = -1, name_end = -1, end = -1;
};

// A run of the old file: a readable record, or what lies between two of them.
struct Item {
  std::int64_t from = 0, to = 0;
  std::int64_t records = 0;  // records the reader counted in it
  const Span* span = nullptr;
};

std::string text(std::int64_t v) { return std::to_string(v); }

std::string read_failure() { return "无法读取文件：" + con::system_reason(errno != 0 ? errno : EIO); }

// The readable records and the count of all, from the reader.
bool read_records(const RewriteReadAt& read_at, std::vector<Span>& spans, std::int64_t& total,
                  std::string& reason) {
  std::int64_t offset = 0;
  LevelReader reader(
      [&](char* buf, std::size_t size) {
        const std::ptrdiff_t got = read_at(offset, buf, size);
        if (got > 0) offset += got;
        return got;
      },
      nullptr);
  ReadLevel r;
  while (reader.next(r)) {
    Span s;
    s.number = static_cast<std::int64_t>(r.number);
    s.line = static_cast<std::int64_t>(r.line);
    s.name_hash = hash_of(r.level.name);
    spans.push_back(s);
  }
  if (reader.read_failed()) {
    reason = read_failure();
    return false;
  }
  total = static_cast<std::int64_t>(reader.records());
  return true;
}

// Places the records: one pass over the bytes, line by line. False when the lines do not hold
// the records where the reader found them, which no edit then may guess around.
bool place_records(const RewriteReadAt& read_at, std::vector<Span>& spans, std::int64_t& size,
                   std::string& reason) {
  std::size_t k = 0;
  bool consistent = true;
  // Line `line`, from `start`, its line end (or the end of the file) at `term`, the bytes
  // before that hashed into `h`.
  auto line_done = [&](std::int64_t line, std::int64_t start, std::int64_t term, std::uint64_t h) {
    while (k < spans.size()) {
      Span& s = spans[k];
      if (line == s.line - 1) {
        s.head = term;
      } else if (line == s.line) {
        s.name_begin = start;
        s.name_end = term;
        if (h != s.name_hash || s.head < 0) consistent = false;
      } else if (line == s.line + (kRecordLines - 1)) {
        s.end = term;
        ++k;
        continue;
      }
      return;
    }
  };
  std::vector<char> buf(kChunk);
  std::int64_t offset = 0, line = 1, start = 0;
  std::uint64_t h = kHashStart;
  bool cr = false;  // the last byte was a CR, not hashed yet: it may begin a line end
  for (;;) {
    const std::ptrdiff_t got = read_at(offset, buf.data(), buf.size());
    if (got < 0) {
      reason = read_failure();
      return false;
    }
    if (got == 0) break;
    for (std::ptrdiff_t i = 0; i < got; ++i) {
      const auto b = static_cast<unsigned char>(buf[static_cast<std::size_t>(i)]);
      const std::int64_t at = offset + i;
      if (b == '\n') {
        line_done(line, start, cr ? at - 1 : at, h);
        ++line;
        start = at + 1;
        h = kHashStart;
        cr = false;
        continue;
      }
      if (cr) h = hash_byte(h, '\r');
      cr = b == '\r';
      if (!cr) h = hash_byte(h, b);
    }
    offset += got;
  }
  size = offset;
  // The last line; a CR at the very end is its line end, as the reader takes it.
  line_done(line, start, cr ? size - 1 : size, h);
  if (!consistent || k != spans.size()) {
    reason = "文件中关卡的位置无法确定，没有改动";
    return false;
  }
  return true;
}

// The name of a record as the writer writes it: the line after its own line end.
std::string_view name_of(std::string_view record) {
  const std::size_t from = record.starts_with(kRecordLineEnd) ? kRecordLineEnd.size() : record.starts_with("\n") ? 1 : 0;
  return record.substr(from, record.find_first_of("\r\n", from) - from);
}

bool read_range(const RewriteReadAt& read_at, std::int64_t from, std::int64_t to, std::string& out,
                std::string& reason) {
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

bool rewrite_plan(const RewriteReadAt& read_at, const RewriteEdit& edit, RewritePlan& plan,
                  std::string& reason) {
  plan = RewritePlan{};
  std::vector<Span> spans;
  std::int64_t total = 0, size = 0;
  if (!read_records(read_at, spans, total, reason)) return false;
  if (!place_records(read_at, spans, size, reason)) return false;

  std::vector<Item> items;
  std::int64_t at = 0, counted = 0;
  for (const Span& s : spans) {
    items.push_back({at, s.head, s.number - 1 - counted, nullptr});
    items.push_back({s.head, s.end, 1, &s});
    at = s.end;
    counted = s.number;
  }
  items.push_back({at, size, total - counted, nullptr});

  using Kind = RewriteEdit::Kind;
  std::size_t target = items.size();
  if (edit.kind != Kind::insert) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].span != nullptr && items[i].span->number == edit.record) target = i;
    if (target == items.size()) {
      reason = edit.record < 1 || edit.record > total
                   ? "没有第 " + text(edit.record) + " 个关卡（共 " + text(total) + " 个）"
                   : "第 " + text(edit.record) + " 个关卡无法读取，不能改动";
      return false;
    }
    if (!edit.expect_name.empty() && hash_of(edit.expect_name) != items[target].span->name_hash) {
      reason = "第 " + text(edit.record) + " 个关卡已不是原来的那个（文件刚被改动过），没有改动";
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
    reason = "第 " + text(edit.record) +
             (last ? " 个关卡在无法读取的关卡之后、文件的末尾，不能移走"
                   : " 个关卡在两个无法读取的关卡之间，不能移走");
    return true;
  };
  const std::uint64_t moved_name = target < items.size() ? items[target].span->name_hash : 0;
  std::vector<RewritePiece> out;
  for (const Item& item : items) out.push_back({item.from, item.to, ""});

  switch (edit.kind) {
    case Kind::rename: {
      const Span& s = *items[target].span;
      out[target] = {s.head, s.name_begin, edit.bytes};
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(target) + 1, {s.name_end, s.end, ""});
      break;
    }
    case Kind::replace:
    case Kind::remove: {
      if (edit.kind == Kind::remove && strands()) return false;
      const Item& item = items[target];
      if (!read_range(read_at, item.from, item.to, plan.record, reason)) return false;
      if (edit.kind == Kind::replace) {
        out[target] = {0, 0, edit.bytes};
      } else {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(target));
      }
      break;
    }
    case Kind::move:
    case Kind::insert: {
      const std::int64_t last = edit.kind == Kind::move ? total : total + 1;
      if (edit.position < 1 || edit.position > last) {
        reason = "没有第 " + text(edit.position) + " 个位置（共 " + text(total) + " 个关卡）";
        return false;
      }
      if (edit.kind == Kind::move && edit.position == edit.record) {
        plan.unchanged = true;
        return true;
      }
      if (edit.kind == Kind::move && strands()) return false;
      RewritePiece moving{0, 0, edit.bytes};
      if (edit.kind == Kind::move) {
        moving = out[target];
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(target));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(target));
      }
      // The first place with as many records before it as the position wants.
      std::int64_t before = 0;
      std::size_t place = 0;
      while (place < items.size() && before < edit.position - 1) before += items[place++].records;
      if (before != edit.position - 1) {
        reason = "第 " + text(edit.position) + " 个位置在无法读取的关卡之间，不能放在那里";
        return false;
      }
      if (place == items.size() && items.back().records > 0) {
        // Written after an unreadable last record, its line end would join that record.
        reason = "文件的最后一个关卡无法读取，不能放在它之后";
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
          reason = "文件的第一个关卡无法读取，不能放在它之前";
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
  // What the new file must read as.
  const std::int64_t added = edit.kind == Kind::remove ? -1 : edit.kind == Kind::insert ? 1 : 0;
  plan.records = total + added;
  plan.readable = static_cast<std::int64_t>(spans.size()) + added;
  switch (edit.kind) {
    case Kind::remove: break;
    case Kind::rename: plan.placed = edit.record; plan.placed_name = hash_of(edit.bytes); break;
    case Kind::replace: plan.placed = edit.record; plan.placed_name = hash_of(std::string(name_of(edit.bytes))); break;
    case Kind::move: plan.placed = edit.position; plan.placed_name = moved_name; break;
    case Kind::insert: plan.placed = edit.position; plan.placed_name = hash_of(std::string(name_of(edit.bytes))); break;
  }
  // Empty runs say nothing; the pieces are the new file.
  for (RewritePiece& p : out)
    if (p.from < p.to || !p.bytes.empty()) plan.pieces.push_back(std::move(p));
  return true;
}

bool rewrite_check(const RewriteReadAt& read_at, const RewritePlan& plan, std::string& reason) {
  std::vector<Span> spans;
  std::int64_t total = 0;
  if (!read_records(read_at, spans, total, reason)) return false;
  bool placed = plan.placed == 0;
  for (const Span& s : spans) placed = placed || (s.number == plan.placed && s.name_hash == plan.placed_name);
  if (total != plan.records || static_cast<std::int64_t>(spans.size()) != plan.readable || !placed) {
    reason = "新文件读回时与预期的不同，没有改动";
    return false;
  }
  return true;
}

bool rewrite_write_pieces(const RewritePlan& plan, const RewriteReadAt& read_at,
                          const std::function<int(const char*, std::size_t)>& write, int& error) {
  std::vector<char> buf(kChunk);
  for (const RewritePiece& p : plan.pieces) {
    for (std::int64_t at = p.from; at < p.to;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(p.to - at, kChunk));
      const std::ptrdiff_t got = read_at(at, buf.data(), want);
      if (got <= 0) {
        error = got < 0 && errno != 0 ? errno : EIO;
        return false;
      }
      if ((error = write(buf.data(), static_cast<std::size_t>(got))) != 0) return false;
      at += got;
    }
    if (!p.bytes.empty() && (error = write(p.bytes.data(), p.bytes.size())) != 0) return false;
  }
  return true;
}

bool rewrite_edit_fits(const RewriteEdit& edit, std::string& reason) {
  using Kind = RewriteEdit::Kind;
  if (edit.kind == Kind::rename) {
    if (const char* refusal = level_name_refusal(edit.bytes)) {
      reason = refusal;
      return false;
    }
  }
  if (edit.kind == Kind::replace || edit.kind == Kind::insert) {
    // The record's own line end opens it, then a name line with a name.
    const std::string_view b = edit.bytes;
    const std::size_t from = b.starts_with(kRecordLineEnd) ? kRecordLineEnd.size() : b.starts_with("\n") ? 1 : 0;
    const std::string_view name = b.substr(from, b.find_first_of("\r\n", from) - from);
    if (from == 0 || name.empty() || name.find_first_of(std::string_view(" \t\v\f\0", 5)) != name.npos) {
      reason = "关卡记录的格式不对，没有改动";
      return false;
    }
  }
  return true;
}

RewriteResult rewrite_remove(const std::string& path, std::int64_t record, std::string_view expect_name) {
  return rewrite_edit(path, {RewriteEdit::Kind::remove, record, 0, "", std::string(expect_name)});
}

RewriteResult rewrite_rename(const std::string& path, std::int64_t record, std::string_view name_gbk,
                             std::string_view expect_name) {
  return rewrite_edit(path, {RewriteEdit::Kind::rename, record, 0, std::string(name_gbk), std::string(expect_name)});
}

RewriteResult rewrite_move(const std::string& path, std::int64_t record, std::int64_t position,
                           std::string_view expect_name) {
  return rewrite_edit(path, {RewriteEdit::Kind::move, record, position, "", std::string(expect_name)});
}

RewriteResult rewrite_replace(const std::string& path, std::int64_t record, const LevelData& level,
                              std::string_view expect_name) {
  std::string bytes;
  save_level(bytes, level);
  return rewrite_edit(path, {RewriteEdit::Kind::replace, record, 0, bytes, std::string(expect_name)});
}

RewriteResult rewrite_insert(const std::string& path, std::int64_t position, std::string_view bytes) {
  return rewrite_edit(path, {RewriteEdit::Kind::insert, 0, position, std::string(bytes), ""});
}
