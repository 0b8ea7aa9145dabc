// JPEG through libjpeg(-turbo). libjpeg reports fatal errors by calling
// error_exit, which by default ends the process; here it longjmps back to the
// decoder, which then fails the picture.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/graphics/picture_codecs.h"

namespace hestrel::platform::picture_detail {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Abort(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings that mean pixel data is missing or garbled fail the picture: the
// data ending before its end-of-image marker (a truncated file) and broken
// entropy-coded data. Other warnings (stray bytes before a marker, odd JFIF or
// Adobe versions) leave the pixels intact and are ignored, as are traces.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
      Abort(cinfo);
    default:
      break;
  }
}

void Quiet(j_common_ptr) {}

uint8_t Mul255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// The setjmp target. Nothing with a destructor lives in this frame, and what
// it fills (out, row) belongs to the caller, so the longjmp skips no cleanup.
// An allocation failure of out or row leaves by exception with cinfo still
// alive; the caller destroys it.
bool Run(jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data, size_t size,
         DecodedPicture& out, std::vector<uint8_t>& row, std::string* error) {
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = Abort;
  err.pub.emit_message = OnMessage;
  err.pub.output_message = Quiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (err.pub.msg_code == JERR_OUT_OF_MEMORY) return OutOfMemory(error, "JPEG");
    return Fail(error, std::string("damaged JPEG: ") + err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return Fail(error, "JPEG too large");
  }
  // libjpeg turns YCCK into CMYK but not CMYK into RGB; that is done below.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);

  const size_t width = cinfo.output_width;
  const size_t components = static_cast<size_t>(cinfo.output_components);
  row.resize(width * components);
  // Rows are appended as they decode, so memory follows the data actually present.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      return Fail(error, "damaged JPEG");
    }
    const size_t base = out.pixels.size();
    out.pixels.resize(base + width);
    uint32_t* dst = out.pixels.data() + base;
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* p = row.data() + x * components;
      uint8_t r = p[0], g = p[1], b = p[2];
      if (cmyk) {
        // Adobe writes CMYK inverted (255 is no ink); other writers store ink.
        const unsigned k = cinfo.saw_Adobe_marker ? p[3] : 255u - p[3];
        if (cinfo.saw_Adobe_marker) {
          r = Mul255(p[0], k), g = Mul255(p[1], k), b = Mul255(p[2], k);
        } else {
          r = Mul255(255u - p[0], k), g = Mul255(255u - p[1], k), b = Mul255(255u - p[2], k);
        }
      }
      dst[x] = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    }
  }
  jpeg_finish_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error) {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  std::vector<uint8_t> row;
  try {
    return Run(cinfo, err, data, size, out, row, error);
  } catch (...) {
    jpeg_destroy_decompress(&cinfo);  // nothing when Run never created it
    throw;
  }
}

}  // namespace hestrel::platform::picture_detail
