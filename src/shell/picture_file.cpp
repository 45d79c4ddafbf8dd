// The faults a test puts in the way of a picture file's write, shared by both platforms' writes.
#include "shell/picture_file.h"

namespace {
PictureFileFault fault;
}  // namespace

void picture_file_set_fault(const PictureFileFault& f) { fault = f; }

int picture_file_detail::fault_at(PictureFileStep step) {
  return fault.fail_at == step && step != PictureFileStep::none ? fault.error : 0;
}
