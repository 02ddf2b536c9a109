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
  // Reads the system clipboard as OleGetClipboard gives it; FALSE when it
  // cannot be opened.
  BOOL AttachClipboard();
  void Release();

  // Without a request, any medium of a global block, a bitmap or a
  // metafile will do.
  BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // The data in a medium the caller releases; FALSE when not offered or
  // not rendered. Without a request, as IsDataAvailable.
  BOOL GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
  // A global block the caller frees; null when not offered as one.
  HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // The data as a file to read, owned by the caller and holding its own
  // copy of the block; null when not offered as one.
  CFile* GetFileData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);

 private:
  COleDataSource* m_pSource = nullptr;
  BOOL m_bAutoRelease = FALSE;
};

// The data object of the system clipboard, holding one reference for the
// caller, who attaches it and lets go of that reference
// (InternalRelease). It reads this process's source while that is on the
// clipboard, else what another program offers: registered formats under
// their names, text, rich text, and pictures as CF_BITMAP (TYMED_GDI),
// CF_ENHMETAFILE (TYMED_ENHMF) and CF_METAFILEPICT (TYMED_MFPICT). As the
// system does, it also answers CF_ENHMETAFILE for a CF_METAFILEPICT, and
// CF_TEXT and CF_UNICODETEXT for each other (CF_TEXT in the system code
// page). CLIPBRD_E_CANT_OPEN, and null, when the clipboard cannot be opened.
HRESULT OleGetClipboard(COleDataSource** dataObject);

// Whether the clipboard offers the format, derived forms included; FALSE
// when it cannot be opened.
BOOL IsClipboardFormatAvailable(UINT format);
