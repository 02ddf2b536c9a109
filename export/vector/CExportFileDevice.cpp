// The export device's output file.
#include "export/vector/CExportFileDevice.h"

#include <cstdarg>
#include <cstring>

#include "export/vector/ExportNumbers.h"

#include "platform/base/CSafeSaveFile.h"
#include "platform/base/CrtCompat.h"

namespace {
// Buffers output text, turns its line ends into CR LF and hands it to a temporary file that
// replaces the target on success. OpenFile has to come first, since Write and Print do nothing
// without an open file. Print formats its arguments and passes the result to Write, which collects
// it in m_pending until 65536 bytes are waiting. Flush then moves the buffer to the file and
// remembers a failure in m_writeFailed, which CloseFile reads to decide whether to commit.
constexpr std::size_t kFlushSize = 1 << 16;
}

CExportFileDevice::CExportFileDevice(const char* name) : CExportDevice(name, 720.0f, 720.0f) {
  SetBoundingBox(0, 0, m_pageWidth, m_pageHeight);
}

// A device destroyed without CloseFile loses its new data, and the target stays as it was.
CExportFileDevice::~CExportFileDevice() { DiscardFile(); }

int CExportFileDevice::OpenFile() {
  DiscardFile();
  auto file = std::make_unique<CSafeSaveFile>();
  CFileException error;
  if (!file->Open(m_fileName.c_str(), CFile::modeCreate | CFile::modeWrite, &error)) return -1;
  // Handed over after a successful open, so a failed one leaves m_file null and later writes are
  // ignored.
  m_file = std::move(file);
  m_pending.clear();
  m_written = 0;
  m_writeFailed = false;
  return 1;
}

void CExportFileDevice::Flush() {
  if (m_file == nullptr || m_pending.empty()) return;
  if (!m_writeFailed) {
    try {
      m_file->Write(m_pending.data(), static_cast<UINT>(m_pending.size()));
    } catch (CFileException&) {
      // From here on Flush drops the buffered text unwritten, so the buffer cannot grow without
      // bound, while Tell goes on counting.
      m_writeFailed = true;
    }
  }
  m_pending.clear();
}

int CExportFileDevice::CloseFile() {
  if (m_file == nullptr) return -1;
  Flush();
  bool ok = !m_writeFailed;
  if (ok) {
    CFileException error;
    ok = m_file->Commit(&error) != FALSE;
  }
  m_file->Abort();
  m_file.reset();
  return ok ? 0 : -1;
}

void CExportFileDevice::DiscardFile() {
  if (m_file == nullptr) return;
  m_file->Abort();
  m_file.reset();
  m_pending.clear();
}

void CExportFileDevice::Write(std::string_view text) {
  if (m_file == nullptr) return;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      m_pending.append(text.substr(start));
      m_written += text.size() - start;
      break;
    }
    m_pending.append(text.substr(start, end - start));
    m_pending.append("\r\n");
    // For "a\nb" this adds 3 and the tail above adds 1: four bytes, as stored. The PDF writer
    // takes its object offsets and stream lengths from this count.
    m_written += end - start + 2;
    start = end + 1;
  }
  if (m_pending.size() >= kFlushSize) Flush();
}

void CExportFileDevice::Print(const char* format, ...) {
  if (m_file == nullptr) return;
  va_list args;
  va_start(args, format);
  // Each conversion is formatted on its own, so that the "%g" ones can go
  // through the fixed-notation formatter.
  std::string text;
  const char* p = format;
  while (*p != 0) {
    if (*p != '%') {
      text += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      text += '%';
      ++p;
      continue;
    }
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    int longs = 0;
    while (*p == 'l' || *p == 'h' || *p == 'z') longs += *p++ == 'l' ? 1 : 0;
    const char conversion = *p;
    if (conversion == 0) break;
    ++p;
    const std::string spec(start, static_cast<std::size_t>(p - start));
    switch (conversion) {
      case 'g':
      case 'G':
        // Flags and width are not passed on: "%.2g" hands over precision 2, a plain "%g" hands
        // over -1.
        text += exportnumbers::FixedNumber(va_arg(args, double), m_numberLimit, precision);
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
        text += CrtFormat(spec.c_str(), va_arg(args, double));
        break;
      case 's':
        text += CrtFormat(spec.c_str(), va_arg(args, const char*));
        break;
      default:
        if (longs >= 2)
          text += CrtFormat(spec.c_str(), va_arg(args, long long));
        else if (longs == 1)
          text += CrtFormat(spec.c_str(), va_arg(args, long));
        else
          text += CrtFormat(spec.c_str(), va_arg(args, int));
        break;
    }
  }
  va_end(args);
  Write(text);
}

// Clamps to the limit, then rewrites exponent notation with four decimals and strips the trailing
// zeros. 1000000 formats as "1e+06" and becomes "1000000"; -0.00001 becomes "-0.0000", then "-0",
// and ends as "0". NaN and infinities give "0".
std::string exportnumbers::FixedNumber(double value, double limit, int precision) {
  if (!std::isfinite(value)) return "0";
  if (value > limit) value = limit;
  if (value < -limit) value = -limit;
  std::string text = precision >= 0 ? CrtFormat("%.*g", precision, value) : CrtFormat("%g", value);
  if (text.find_first_of("eE") != std::string::npos) {
    text = CrtFormat("%.4f", value);
    if (text.find('.') != std::string::npos) {
      while (!text.empty() && text.back() == '0') text.pop_back();
      if (!text.empty() && text.back() == '.') text.pop_back();
    }
  }
  if (text == "-0") text = "0";
  return text;
}

void CExportFileDevice::SetBoundingBox(double left, double bottom, double right, double top) {
  m_boxLeft = left;
  m_boxBottom = bottom;
  m_boxRight = right;
  m_boxTop = top;
}
