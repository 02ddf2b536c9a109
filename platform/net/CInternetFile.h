// A file on a server opened for reading or writing through a connection.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/InternetTypes.h"

class CFtpConnection;

class CInternetFile : public CObject {
 public:
  CInternetFile(CFtpConnection* connection, LPCTSTR path, LPCTSTR name, BOOL write, DWORD_PTR context);
  // Closes the file when the owner did not, ignoring a failure.
  ~CInternetFile() override;
  CInternetFile(const CInternetFile&) = delete;
  CInternetFile& operator=(const CInternetFile&) = delete;

  // Reads up to count bytes into buffer; 0 at the end of the file. Throws
  // CInternetException when the transfer fails or times out.
  UINT Read(void* buffer, UINT count);
  // Sends count bytes; throws CInternetException when the transfer fails.
  void Write(const void* buffer, UINT count);
  // The name as it was opened (relative or absolute) and the last segment.
  CString GetFilePath() const { return m_strPath; }
  CString GetFileName() const { return m_strName; }
  // Completes a write (the server then holds every byte written) and ends a
  // read early when bytes remain. Throws CInternetException when a write
  // could not be completed.
  virtual void Close();

 private:
  CFtpConnection* m_pConnection;
  CString m_strPath;
  CString m_strName;
  BOOL m_bWrite;
  DWORD_PTR m_dwContext;
  bool m_bOpen = true;
};
