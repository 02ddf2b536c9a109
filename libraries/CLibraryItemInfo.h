// The transfer record of one library item: its name, prompt and icon, as
// it travels beside the item's object in clipboard and drag data.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CArchive;

class CLibraryItemInfo {
 public:
  CLibraryItemInfo() = default;
  // Deletes the icon and the bitmap it holds.
  ~CLibraryItemInfo();
  CLibraryItemInfo(const CLibraryItemInfo&) = delete;
  CLibraryItemInfo& operator=(const CLibraryItemInfo&) = delete;

  // The name, the prompt and the icon (0 for none) in the record's layout.
  // FALSE when the record could not be written whole; the archive then
  // holds part of it and its callers offer nothing.
  BOOL Write(CArchive& ar);
  // The record back, with m_hBitmap made from its icon. FALSE, with
  // m_hBitmap empty, when the record is damaged, cut short, carries an icon
  // block above 64 KiB or one that is no picture: nothing is then pasted or
  // dropped.
  BOOL Read(CArchive& ar);

  // Filled by the writer's creator: the item's icon picture, which the
  // record owns.
  HBITMAP m_hIcon = nullptr;
  CString m_Name;
  CString m_Prompt;
  // After reading: the stored icon; empty for none.
  HBITMAP m_hBitmap = nullptr;
};
