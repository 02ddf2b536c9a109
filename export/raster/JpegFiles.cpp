// libjpeg driven from memory buffers, its error exit jumping back to the
// caller instead of ending the process.
#include "export/raster/JpegFiles.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/gdi/PictureLimits.h"
#include "export/raster/RasterMessage.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/CString.h"

namespace {

// Enough for any picture within the limits in one pass; beyond it libjpeg
// would need a backing store, which it does not have, and fails cleanly.
constexpr long kMaxJpegMemory = 512L << 20;
// A progressive file may carry any number of scans; real ones have a few
// dozen, and each scan costs a pass over the whole coefficient buffer.
constexpr int kMaxProgressiveScans = 500;

// libjpeg knows just the jpeg_error_mgr part and hands back a pointer to it, so base has to stay
// the first member for ExitToCaller's cast to reach jump and message. One of these lives on the
// stack of each coding call and must outlive its libjpeg record.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default exit, which would end the process. The text is formatted before the
// jump because the setjmp branch copies it from the manager; control must not return from here to
// libjpeg.
void ExitToCaller(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// libjpeg also sends warnings about damaged but decodable data through this hook, so such data
// decodes without a message.
void NoOutput(j_common_ptr) {}

// libjpeg calls this as its progress monitor while it works. It is installed on decompressors
// only, which makes the downcast valid. Scan 500 still passes; at scan 501 the decode leaves
// through error_exit like one of libjpeg's own errors.
void LimitScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxProgressiveScans) {
    info->err->msg_code = JERR_NOT_COMPILED;
    (*info->err->error_exit)(info);
  }
}

// jpeg_std_error fills in the whole table, so the two replacements have to come after it.
void InstallErrorManager(ErrorManager& manager) {
  jpeg_std_error(&manager.base);
  manager.base.error_exit = ExitToCaller;
  manager.base.output_message = NoOutput;
  manager.message[0] = '\0';
}

}  // namespace

bool DecodeJpeg(const BYTE* data, std::size_t size, const std::function<bool(int, int, int)>& begin,
                const std::function<BYTE*(int)>& row, std::string* error) {
  // jpeg_mem_src takes an unsigned long, which has 32 bits on Windows; a larger size would be cut
  // by the cast below. These early refusals leave *error untouched.
  if (!data || size == 0 || size > 0xFFFFFFFFu) return false;
  jpeg_decompress_struct info{};
  ErrorManager manager{};
  jpeg_progress_mgr progress{};
  InstallErrorManager(manager);
  info.err = &manager.base;
  // The first pass gets 0 and goes on. An error in a libjpeg call below comes back here with 1,
  // and the record, zeroed at its declaration, can be destroyed however far the setup got.
  if (setjmp(manager.jump)) {
    if (error) *error = manager.message;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // jpeg_create_decompress clears the record apart from err and client_data, so the memory limit
  // and the progress monitor can be set only after it.
  info.mem->max_memory_to_use = kMaxJpegMemory;
  progress.progress_monitor = LimitScans;
  info.progress = &progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // The header alone gives the size, so an oversized picture is refused before
  // jpeg_start_decompress allocates its working buffers.
  if (!IsPictureSizeAllowed(info.image_width, info.image_height)) {
    if (error) *error = "picture too large";
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Grey files stay at one component; the others are asked for as RGB. A CMYK file ends in the
  // error exit, as libjpeg has no conversion from it to RGB.
  if (info.jpeg_color_space != JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int components = info.output_components;
  if ((components != 1 && components != 3) ||
      !begin(static_cast<int>(info.output_width), static_cast<int>(info.output_height), components)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // jpeg_read_scanlines advances output_scanline. Asking for one row at a time lets row() place
  // each one anywhere, for instance bottom-up in a DIB.
  while (info.output_scanline < info.output_height) {
    JSAMPROW target = row(static_cast<int>(info.output_scanline));
    // A null target stops the decode. The record is destroyed without jpeg_finish_decompress,
    // which would raise an error while rows are still unread.
    if (!target) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    jpeg_read_scanlines(&info, &target, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

namespace {

// Kept apart from the copy into the caller's vector, so that no local of a
// frame that longjmp returns to changes after setjmp.
bool CompressToBuffer(const std::function<const BYTE*(int)>& row, int width, int height, int components,
                      int quality, unsigned char** buffer, unsigned long* bytes, std::string* error) {
  jpeg_compress_struct info{};
  ErrorManager manager{};
  InstallErrorManager(manager);
  info.err = &manager.base;
  if (setjmp(manager.jump)) {
    if (error) *error = manager.message;
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // With *buffer null, libjpeg allocates the output with malloc and enlarges it as needed. The
  // final address and length are stored by jpeg_finish_compress.
  jpeg_mem_dest(&info, buffer, bytes);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
  // jpeg_set_quality follows. There 0 is raised to 1 and 150 lowered to 100.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW source = const_cast<JSAMPROW>(row(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &source, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool EncodeJpeg(const std::function<const BYTE*(int)>& row, int width, int height, int components, int quality,
                std::vector<BYTE>& out, std::string* error) {
  if (!IsPictureSizeAllowed(width, height) || (components != 1 && components != 3)) return false;
  unsigned char* buffer = nullptr;
  unsigned long bytes = 0;
  bool ok = CompressToBuffer(row, width, height, components, quality, &buffer, &bytes, error);
  if (ok) {
    try {
      out.assign(buffer, buffer + bytes);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  // The block came from malloc inside libjpeg, so free releases it, also when the copy into out
  // threw.
  std::free(buffer);
  return ok;
}

bool WriteJpegFromBuffer(const char* fileName, const BYTE* pixels, int width, int height, bool color, int quality) {
  if (!pixels || width <= 0 || height <= 0) return false;
  if (!IsPictureSizeAllowed(width, height)) return false;
  // The source has three bytes a pixel even when the output is grey; only the encoder's component
  // count differs.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::vector<BYTE> grey;
  if (!color) {
    try {
      grey.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
      ShowRasterMessage("Memory error");
      return false;
    }
    for (std::size_t i = 0; i < grey.size(); ++i) {
      const BYTE* p = pixels + 3 * i;
      // The fraction is cut off: pure red (255, 0, 0) gives 76.245 and is stored as 76.
      grey[i] = static_cast<BYTE>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
    }
  }
  std::vector<BYTE> encoded;
  std::string message;
  const bool ok = color ? EncodeJpeg([&](int y) { return pixels + rowBytes * static_cast<std::size_t>(y); }, width,
                                     height, 3, quality, encoded, &message)
                        : EncodeJpeg([&](int y) { return grey.data() + static_cast<std::size_t>(width) * y; }, width,
                                     height, 1, quality, encoded, &message);
  if (!ok) {
    ShowRasterMessage(message.c_str(), "JPEG Fatal Error");
    return false;
  }
  // The picture is fully encoded before the file is opened, and Commit is reached only if Write
  // did not throw.
  try {
    CSafeSaveFile file;
    if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
      CString text;
      text.Format("JpegFile :\nCan't open %s\n", fileName ? fileName : "");
      ShowRasterMessage(text);
      return false;
    }
    file.Write(encoded.data(), static_cast<UINT>(encoded.size()));
    file.Commit();
  } catch (CException& e) {
    char text[256] = {};
    if (!e.GetErrorMessage(text, sizeof text)) text[0] = '\0';
    ShowRasterMessage(text, "JPEG Fatal Error");
    return false;
  }
  return true;
}
