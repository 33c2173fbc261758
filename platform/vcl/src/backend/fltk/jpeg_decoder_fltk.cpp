#include "backend/fltk/jpeg_decoder_fltk.h"

#include <dlfcn.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace vcl::fltk {

namespace {

// The library whose interface the header describes: version 62 is
// libjpeg.so.62, 80 is libjpeg.so.8.
std::string LibraryName() {
  const int version = JPEG_LIB_VERSION;
  return "libjpeg.so." + std::to_string(version % 10 == 0 ? version / 10 : version);
}

struct LibraryCloser {
  void operator()(void* Handle) const { dlclose(Handle); }
};
using LibraryHolder = std::unique_ptr<void, LibraryCloser>;

// The functions a decoding calls, found in the loaded library.
struct JpegFunctions {
  decltype(&jpeg_std_error) std_error = nullptr;
  decltype(&jpeg_CreateDecompress) create = nullptr;
  decltype(&jpeg_mem_src) memory_source = nullptr;
  decltype(&jpeg_read_header) read_header = nullptr;
  decltype(&jpeg_start_decompress) start = nullptr;
  decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
  decltype(&jpeg_finish_decompress) finish = nullptr;
  decltype(&jpeg_destroy_decompress) destroy = nullptr;
};

template <class Function>
bool Find(void* Library, const char* Name, Function& Found) {
  Found = reinterpret_cast<Function>(dlsym(Library, Name));
  return Found != nullptr;
}

// False, with the missing name in Error, unless every function is there.
bool FindFunctions(void* Library, JpegFunctions& Jpeg, std::string& Error) {
  const char* missing = nullptr;
  if (!Find(Library, "jpeg_std_error", Jpeg.std_error))
    missing = "jpeg_std_error";
  else if (!Find(Library, "jpeg_CreateDecompress", Jpeg.create))
    missing = "jpeg_CreateDecompress";
  else if (!Find(Library, "jpeg_mem_src", Jpeg.memory_source))
    missing = "jpeg_mem_src";
  else if (!Find(Library, "jpeg_read_header", Jpeg.read_header))
    missing = "jpeg_read_header";
  else if (!Find(Library, "jpeg_start_decompress", Jpeg.start))
    missing = "jpeg_start_decompress";
  else if (!Find(Library, "jpeg_read_scanlines", Jpeg.read_scanlines))
    missing = "jpeg_read_scanlines";
  else if (!Find(Library, "jpeg_finish_decompress", Jpeg.finish))
    missing = "jpeg_finish_decompress";
  else if (!Find(Library, "jpeg_destroy_decompress", Jpeg.destroy))
    missing = "jpeg_destroy_decompress";
  if (missing != nullptr) Error = LibraryName() + " has no " + missing;
  return missing == nullptr;
}

// libjpeg ends a decoding that fails through its error handler, which must
// not return: it jumps back to the decoding's start with the message.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void JumpBack(j_common_ptr Info) {
  auto* jump = reinterpret_cast<ErrorJump*>(Info->err);
  jump->manager.format_message(Info, jump->message);
  std::longjmp(jump->back, 1);
}

// Warnings about data the decoder made good are not the user's concern.
extern "C" void IgnoreWarning(j_common_ptr) {}

// A form's picture is drawn at its size, within a screen: a header that
// claims far more would only make the decoder ask for gigabytes.
constexpr std::size_t kLargestPicture = std::size_t{64} << 20;

struct Decoded {
  unsigned char* pixels = nullptr;  // new[], 3 bytes a pixel
  int width = 0;
  int height = 0;
};

// Decodes Bytes into Out. Nothing here may need a destructor: a failure
// jumps from inside libjpeg back to the setjmp below. False with libjpeg's
// message in Jump.message.
bool DecodeRows(const JpegFunctions& Jpeg, const std::vector<unsigned char>& Bytes, ErrorJump& Jump,
                Decoded& Out) {
  jpeg_decompress_struct info{};
  info.err = Jpeg.std_error(&Jump.manager);
  Jump.manager.error_exit = JumpBack;
  Jump.manager.output_message = IgnoreWarning;
  if (setjmp(Jump.back) != 0) {
    Jpeg.destroy(&info);
    delete[] Out.pixels;
    Out.pixels = nullptr;
    return false;
  }
  Jpeg.create(&info, JPEG_LIB_VERSION, sizeof info);
  Jpeg.memory_source(&info, Bytes.data(), static_cast<unsigned long>(Bytes.size()));
  Jpeg.read_header(&info, TRUE);
  // Checked before the decoder starts: a progressive picture is decoded
  // whole as it starts.
  if (static_cast<std::size_t>(info.image_width) * info.image_height * 3 > kLargestPicture) {
    std::snprintf(Jump.message, sizeof Jump.message, "picture of %u x %u pixels too large",
                  info.image_width, info.image_height);
    Jpeg.destroy(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  info.quantize_colors = FALSE;
  Jpeg.start(&info);
  const std::size_t row = static_cast<std::size_t>(info.output_width) * 3;
  Out.pixels = new unsigned char[row * info.output_height];
  Out.width = static_cast<int>(info.output_width);
  Out.height = static_cast<int>(info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {Out.pixels + row * info.output_scanline};
    Jpeg.read_scanlines(&info, rows, 1);
  }
  Jpeg.finish(&info);
  Jpeg.destroy(&info);
  return true;
}

}  // namespace

// libjpeg is loaded for the decoding and unloaded after it: a picture is
// decoded once, when its window is made, and the library's pages would
// otherwise stay in the notice's memory for as long as it is shown, half
// a megabyte that nothing else in the window needs.
std::unique_ptr<Fl_RGB_Image> DecodeJpeg(const std::vector<unsigned char>& Bytes,
                                         std::string& Error) {
  const std::string name = LibraryName();
  LibraryHolder library(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    const char* reason = dlerror();
    Error = reason != nullptr ? reason : "cannot load " + name;
    return nullptr;
  }
  JpegFunctions jpeg;
  if (!FindFunctions(library.get(), jpeg, Error)) return nullptr;
  ErrorJump jump{};
  Decoded decoded;
  if (!DecodeRows(jpeg, Bytes, jump, decoded)) {
    Error = jump.message;
    return nullptr;
  }
  auto picture = std::make_unique<Fl_RGB_Image>(decoded.pixels, decoded.width, decoded.height, 3);
  picture->alloc_array = 1;
  return picture;
}

}  // namespace vcl::fltk
