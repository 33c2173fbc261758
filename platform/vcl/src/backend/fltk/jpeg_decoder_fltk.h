// JPEG pictures decoded by the system's libjpeg.
#ifndef VCL_BACKEND_FLTK_JPEG_DECODER_FLTK_H
#define VCL_BACKEND_FLTK_JPEG_DECODER_FLTK_H

#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Image.H>

namespace vcl::fltk {

// The picture in Bytes (a whole JFIF file) as RGB rows top down; null, with
// the reason in Error, when libjpeg cannot be loaded or the bytes do not
// decode.
std::unique_ptr<Fl_RGB_Image> DecodeJpeg(const std::vector<unsigned char>& Bytes,
                                         std::string& Error);

}  // namespace vcl::fltk

#endif
