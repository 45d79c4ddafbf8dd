// The PNG encoder of the level pictures: the image writer from the stb headers, compiled here
// alone, into memory (no file of its own: picture_file writes the bytes safely).
#include <string>

#include "shell/level_picture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string png_encode(int width, int height, const std::uint8_t* rgb) {
  std::string out;
  if (stbi_write_png_to_func(append, &out, width, height, 3, rgb, width * 3) == 0) return {};
  return out;
}
