// CBmpReader: reads an uncompressed .bmp file into rows of red, green, blue
// bytes, top row first, saying in a text why it failed.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/CString.h"

class CBmpReader {
 public:
  CBmpReader() : m_errorText("OK") {}

  // A new[] buffer of width x height x 3 bytes the caller deletes, or null
  // with the reason in GetErrorText. 1, 4, 8, 16 (5-5-5), 24 and 32 bits.
  unsigned char* ReadBmpToRgb(const char* fileName, int& width, int& height);
  // The same from the file's current position.
  unsigned char* ReadBmpToRgb(CFile& file, int& width, int& height);

  const CString& GetErrorText() const { return m_errorText; }
  DWORD GetBytesRead() const { return m_bytesRead; }

 private:
  class Input;
  unsigned char* Read(Input& in, int& width, int& height);

  CString m_errorText;
  DWORD m_bytesRead = 0;
};
