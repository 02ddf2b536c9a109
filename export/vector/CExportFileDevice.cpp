// The export device's output file.
#include "export/vector/CExportFileDevice.h"

#include <cstdarg>

#include "platform/base/CSafeSaveFile.h"
#include "platform/base/CrtCompat.h"

namespace {
constexpr std::size_t kFlushSize = 1 << 16;
}

CExportFileDevice::CExportFileDevice(const char* name) : CExportDevice(name, 720.0f, 720.0f) {
  SetBoundingBox(0, 0, m_pageWidth, m_pageHeight);
}

CExportFileDevice::~CExportFileDevice() { DiscardFile(); }

int CExportFileDevice::OpenFile() {
  DiscardFile();
  auto file = std::make_unique<CSafeSaveFile>();
  CFileException error;
  if (!file->Open(m_fileName.c_str(), CFile::modeCreate | CFile::modeWrite, &error)) return -1;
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
    m_written += end - start + 2;
    start = end + 1;
  }
  if (m_pending.size() >= kFlushSize) Flush();
}

void CExportFileDevice::Print(const char* format, ...) {
  if (m_file == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string text = CrtFormatV(format, args);
  va_end(args);
  Write(text);
}

void CExportFileDevice::SetBoundingBox(double left, double bottom, double right, double top) {
  m_boxLeft = left;
  m_boxBottom = bottom;
  m_boxRight = right;
  m_boxTop = top;
}
