// The rewrite, the same on every platform over the file operations (storage/file_ops.h): the
// lock of the safe append, the new file made beside the old one (the runs it keeps copied by
// the system within itself where it can, else in large buffers), its owner and permissions from
// the old one, flushed to the disk, what of it the edit could have got wrong read back, the old
// file kept under a name of its own, the new one put in its place in one step, the kept one
// then named FILE~ (so an earlier FILE~ goes only once the new file is in place), and the
// folder flushed. Signals from outside wait meanwhile, as during an append, so no signal leaves
// a half-made file behind; one that would end the program ends a wait for the lock before
// anything is written.
#include "storage/rewrite.h"

#include <cerrno>
#include <string>

#include "storage/file_ops.h"
#include "storage/level_file.h"
#include "storage/rewrite_plan.h"

namespace {

using Handle = FileOps::Handle;

RewriteCopied copied;

StorageReason reason_of(const FileError& e, const std::string& shown) {
  if (e.not_regular) return {StorageFault::not_regular, 0, 0, shown};
  return {StorageFault::system, 0, 0, {}, e.error != 0 || e.windows_error != 0 ? e.error : EIO, e.windows_error};
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the target and waits for its lock, until the file locked is the one the name holds
// (a rewrite that went first has put a new file there).
FileError open_locked(FileOps& ops, const std::string& target, Handle& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (const FileError e = ops.open_existing(target.c_str(), file)) return e;
    const FileError e = ops.lock(file);
    if (e || ops.still_named(target.c_str(), file)) {
      if (e) ops.close(target.c_str(), file, false);
      return e;
    }
    ops.close(target.c_str(), file, false);
  }
  return FileError{EAGAIN};
}

RewriteReadAt reader_of(FileOps& ops, Handle file) {
  return [&ops, file](std::int64_t offset, char* buf, std::size_t size) -> std::ptrdiff_t {
    std::size_t got = 0;
    if (const FileError e = ops.read_at(file, offset, buf, size, got)) {
      errno = e.error != 0 ? e.error : EIO;
      return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
  };
}

// Writes all of `bytes` to the end of `out`, which is `at` long and grows by them.
FileError write_all(FileOps& ops, Handle out, std::int64_t& at, const char* bytes, std::size_t size) {
  while (size > 0) {
    std::size_t wrote = 0;
    if (const FileError e = ops.write(out, at, bytes, size, wrote)) return e;
    if (wrote == 0) return FileError{EIO};  // no progress and no reason: do not spin
    bytes += wrote;
    size -= wrote;
    at += static_cast<std::int64_t>(wrote);
  }
  return {};
}

// The whole rewrite, with the signals held by the caller.
RewriteResult rewrite(FileOps& ops, const std::string& path, const RewriteEdit& edit) {
  RewriteResult result;
  std::string target;
  if (const FileError e = ops.resolve(path.c_str(), target)) {
    result.reason = reason_of(e, path);
    return result;
  }
  Handle file = 0;
  if (const FileError e = open_locked(ops, target, file)) {
    result.reason = reason_of(e, path);
    return result;
  }
  const RewriteReadAt read_at = reader_of(ops, file);

  copied = RewriteCopied{};
  FileError failure;
  StorageReason refusal;  // a failure of the rewrite's own, not the system's
  std::int64_t old_size = 0, names = 1;
  failure = ops.size(file, old_size);
  if (!failure) (void)ops.links(file, names);
  ops.remove_leftovers(target.c_str());
  RewritePlan plan;
  if (!failure && !rewrite_plan(read_at, old_size, edit, plan, result.reason)) {
    ops.close(target.c_str(), file, false);
    return result;
  }
  if (!failure && plan.unchanged) {
    ops.close(target.c_str(), file, false);
    result.ok = true;
    return result;
  }
  std::string temp, kept;
  Handle out = 0;
  bool out_open = false;
  if (!failure) {
    failure = ops.create_beside(target.c_str(), out, temp);
    out_open = !failure;
  }
  if (!failure) {
    // The runs of the old file by the system's copy while it takes them, then through buffers.
    std::int64_t at = 0;
    bool system_copies = true;
    FileError written;
    const auto write = [&](const char* bytes, std::size_t size) {
      written = write_all(ops, out, at, bytes, size);
      return written ? EIO : 0;
    };
    const int error = rewrite_write_pieces(
        plan,
        [&](std::int64_t from, std::int64_t to) {
          while (system_copies && from < to) {
            std::int64_t n = 0;
            bool refused = false;
            written = ops.copy_range(file, out, from, to, at, n, refused);
            from += n;
            at += n;
            copied.by_system += n;
            if (written) return EIO;
            if (refused) system_copies = false;
            if (n == 0 && !refused) return EIO;
          }
          if (from >= to) return 0;
          const std::int64_t before = at;
          const int e = rewrite_copy_buffered(read_at, from, to, write);
          copied.through_buffer += at - before;
          if (e != 0 && !written) written = FileError{e};
          return e;
        },
        write);
    if (error != 0) failure = written ? written : FileError{error};
  }
  if (!failure) failure = ops.copy_owner(file, out);
  if (!failure) failure = ops.sync(out);
  // What of the new file the edit could have got wrong is read back from the disk: unless it
  // holds what the edit meant, it does not take the old one's place.
  if (!failure) {
    std::int64_t made = 0;
    failure = ops.size(out, made);
    if (!failure && !rewrite_check(reader_of(ops, out), made, read_at, plan, refusal)) failure = FileError{EIO};
  }
  if (out_open) {
    const FileError closed = ops.close(temp.c_str(), out, false);
    if (!failure) failure = closed;
  }
  if (!failure) failure = ops.keep_old(target.c_str(), file, temp.c_str(), kept);
  if (!failure) {
    failure = ops.replace(temp.c_str(), target.c_str(), kept.c_str());
    if (!failure) temp.clear();
  }
  if (failure) {
    if (!temp.empty()) ops.remove(temp.c_str());
    if (!kept.empty()) ops.remove(kept.c_str());
    ops.close(target.c_str(), file, false);
    result.reason = refusal ? refusal : reason_of(failure, path);
    return result;
  }
  // The new file is in place: the old one becomes FILE~ now.
  if (const FileError e = ops.rename(kept.c_str(), (target + "~").c_str())) {
    ops.remove(kept.c_str());
    ops.close(target.c_str(), file, false);
    StorageReason why = reason_of(e, path);
    why.what = StorageFault::not_kept;
    why.name = base_of(target);
    result.reason = why;
    return result;
  }
  // Only the way of the renames to the disk is left.
  const FileError folder = ops.sync_folder(target.c_str());
  ops.close(target.c_str(), file, false);
  if (folder) {
    result.reason = reason_of(folder, path);
    result.reason.what = StorageFault::not_flushed;
    return result;
  }
  result.ok = true;
  // The other names of a file with hard links keep the old file: the new one has this name only.
  result.other_names = names > 1;
  result.record = std::move(plan.record);
  return result;
}

}  // namespace

RewriteCopied rewrite_last_copied() { return copied; }

namespace {

// The whole rewrite for one edit, with the platform's locking and renaming.
RewriteResult rewrite_edit(const std::string& path, const RewriteEdit& edit) {
  StorageReason refusal;
  if (!rewrite_edit_fits(edit, refusal)) return {false, refusal, ""};
  FileOps& ops = file_ops();
  RewriteResult result;
  with_signals_held([&] {
    result = rewrite(ops, path, edit);
    return result.ok;
  });
  return result;
}

}  // namespace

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
