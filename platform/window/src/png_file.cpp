/*
 * Writes and reads RGBA pictures, four bytes a pixel, as PNG files through libpng's simplified
 * png_image interface. In the Emscripten build both functions only set `error` and return false.
 */
#include "platform/window/png_file.h"

#ifdef __EMSCRIPTEN__
// The page takes no screenshots (the browser does): no libpng in the web build.
namespace eng {
bool writePng(const std::string&, const std::vector<std::uint8_t>&, int, int, std::string& error) {
  error = "no PNG files in the web build";
  return false;
}
bool readPng(const std::string&, std::vector<std::uint8_t>&, int&, int&, std::string& error) {
  error = "no PNG files in the web build";
  return false;
}
}  // namespace eng
#else
#include <png.h>

#include <cstdio>
#include <memory>

namespace eng {

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height, std::string& error) {
  // The signs are tested first, since a negative int would become a huge size_t. A 2 x 3 picture
  // needs exactly 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "no picture to write";
    return false;
  }
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error = "cannot write '" + path + "'";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_stdio(&image, f.get(), 0, rgba.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // Buffered bytes may fail to reach the disk only now. FileCloser ignores what fclose returns, so
  // this flush is what reports a full disk.
  if (std::fflush(f.get()) != 0) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

// `width` and `height` are set only on success, but `rgba` has already been resized when reading
// the pixels fails.
bool readPng(const std::string& path, std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  // Asks libpng to convert whatever the file holds to RGBA. PNG_IMAGE_SIZE depends on the format,
  // so this must come before the resize.
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace eng
#endif
