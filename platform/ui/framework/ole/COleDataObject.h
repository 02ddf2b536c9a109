// COleDataObject: the reading side of data: what the clipboard or a drag
// offers, asked format by format.
#pragma once

#include "platform/ui/framework/ole/OleDataTypes.h"

class CFile;
class COleDataSource;

class COleDataObject {
 public:
  COleDataObject() = default;
  ~COleDataObject();
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;

  // Reads the source; with autoRelease the object holds a reference of
  // its own until Release.
  void Attach(COleDataSource* source, BOOL autoRelease = TRUE);
  // Reads the system clipboard: this process's source when it put one
  // there, else what another program offers (registered formats under
  // their names, text as CF_TEXT in the system code page, rich text).
  // FALSE when there is no clipboard.
  BOOL AttachClipboard();
  void Release();

  BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // The data in a medium the caller releases; FALSE when not offered or
  // not rendered.
  BOOL GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
  // A global block the caller frees; null when not offered as one.
  HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // The data as a file to read, owned by the caller and holding its own
  // copy of the block; null when not offered as one.
  CFile* GetFileData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);

 private:
  COleDataSource* m_pSource = nullptr;
  BOOL m_bAutoRelease = FALSE;
  BOOL m_bForeignClipboard = FALSE;
};

// Whether the clipboard offers the format, from this process or another.
BOOL IsClipboardFormatAvailable(UINT format);
