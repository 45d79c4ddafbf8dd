// Writing a picture file whole or not at all: the bytes go to a new file beside it, reach the
// disk, and the new file is renamed over the name; any failure takes the new file away and
// leaves what had that name as it was. `path` is in the platform's own form (the locale's
// bytes on POSIX, UTF-8 on Windows); on POSIX a link is followed and the file it points to is
// replaced, keeping its permissions.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

// Why nothing can be written at `path` (a directory, a device, a fifo), in the user's language;
// empty when it is free or a regular file.
std::string picture_file_refusal(const std::string& path);

// Writes `bytes` as the file `path`: empty when done, else why not, in the user's language.
std::string picture_file_write(const std::string& path, std::string_view bytes);

// The steps of a write, for tests that make one of them fail.
enum class PictureFileStep { none, create, write, flush, replace };
struct PictureFileFault {
  PictureFileStep fail_at = PictureFileStep::none;  // this step fails instead of being done...
  int error = EIO;                                  // ...with this errno value
};
// Applies to every later write of this process; PictureFileFault{} makes them normal again.
void picture_file_set_fault(const PictureFileFault& fault);

namespace picture_file_detail {
// The fault set for `step`'s errno value, or 0.
int fault_at(PictureFileStep step);
}  // namespace picture_file_detail
