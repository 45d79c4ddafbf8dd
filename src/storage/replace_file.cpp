// The replace of a small file, the same on every platform over the file operations.
#include "storage/replace_file.h"

#include "storage/file_ops.h"
#include "storage/recovery.h"

bool replace_file(const std::filesystem::path& target, const std::string& bytes) {
  FileOps& ops = file_ops();
  const std::string to = recovery_detail::path_bytes(target);
  // Beside the target, so the rename stays within one volume; the process number keeps two
  // programs' temporaries apart.
  const std::string temp = to + "." + recovery_detail::process_number() + ".tmp";
  FileOps::Handle file = 0;
  if (ops.create(temp.c_str(), file)) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    std::size_t wrote = 0;
    // A write may take only part of the bytes; one that takes none ends the loop as a failure.
    ok = !ops.write(file, static_cast<std::int64_t>(done), bytes.data() + done, bytes.size() - done, wrote) &&
         wrote > 0;
    done += wrote;
  }
  ok = ok && !ops.sync(file);
  // The close stands before `&& ok` so that it runs even after a failed write.
  ok = !ops.close(temp.c_str(), file, false) && ok;
  ok = ok && !ops.rename(temp.c_str(), to.c_str());
  if (!ok) {
    ops.remove(temp.c_str());
    return false;
  }
  ops.sync_folder(to.c_str());
  return true;
}

