// The document's archive stream: the typed little-endian reads and writes
// through which cells, rows, pages and the drawing are stored.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Carries its data through a CArchive, so the stream's bytes are the
// archive's: integers 4 bytes, doubles 8, texts in the archive's string
// form. Reading past the end throws CArchiveException as the archive does.
class CArchiveStream {
 public:
  explicit CArchiveStream(CArchive& archive) : m_archive(archive) {}
  virtual ~CArchiveStream() = default;
  CArchiveStream(const CArchiveStream&) = delete;
  CArchiveStream& operator=(const CArchiveStream&) = delete;

  bool IsLoading() const { return m_archive.IsLoading() != FALSE; }
  bool IsStoring() const { return m_archive.IsStoring() != FALSE; }
  CArchive& GetArchive() { return m_archive; }

  CArchiveStream& operator<<(BYTE value);
  CArchiveStream& operator<<(int value);
  CArchiveStream& operator<<(double value);
  CArchiveStream& operator<<(const CString& text);
  CArchiveStream& operator>>(BYTE& value);
  CArchiveStream& operator>>(int& value);
  CArchiveStream& operator>>(double& value);
  CArchiveStream& operator>>(CString& text);

 private:
  CArchive& m_archive;
};
