// The document's archive stream over the byte-exact archive.
#include "core/CArchiveStream.h"

CArchiveStream& CArchiveStream::operator<<(BYTE value) {
  m_archive << value;
  return *this;
}

CArchiveStream& CArchiveStream::operator<<(int value) {
  m_archive << value;
  return *this;
}

CArchiveStream& CArchiveStream::operator<<(double value) {
  m_archive << value;
  return *this;
}

CArchiveStream& CArchiveStream::operator<<(const CString& text) {
  m_archive << text;
  return *this;
}

CArchiveStream& CArchiveStream::operator>>(BYTE& value) {
  m_archive >> value;
  return *this;
}

CArchiveStream& CArchiveStream::operator>>(int& value) {
  m_archive >> value;
  return *this;
}

CArchiveStream& CArchiveStream::operator>>(double& value) {
  m_archive >> value;
  return *this;
}

CArchiveStream& CArchiveStream::operator>>(CString& text) {
  m_archive >> text;
  return *this;
}
