// The preview pane of the picture file dialog: shows the picture in a file
// (or a bitmap it is given) fitted into its client area, over the button
// face. Every reader failure leaves the pane showing only its background.
#pragma once

#include <cstddef>

#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/CStatic.h"

class CDC;

class CFilePreviewStatic : public CStatic {
 public:
  // Preview kinds, one bit each so that a set of them fits a mask. A file
  // of kind 0 shows "Preview Not Available"; -1 draws nothing.
  enum Kind : int {
    kKindNone = 0,
    kKindBmp = 1,
    kKindJpeg = 2,
    kKindGif = 4,
    kKindEmf = 8,
    kKindWmf = 16,
    kKindPng = 32,
    kKindTiff = 64,
    kKindTga = 128,
  };

  CFilePreviewStatic() = default;
  ~CFilePreviewStatic() override;
  CFilePreviewStatic(const CFilePreviewStatic&) = delete;
  CFilePreviewStatic& operator=(const CFilePreviewStatic&) = delete;

  // The kind of a file by its extension, compared in lower case; 0 when
  // the extension is not a picture's or its kind's bit is not in mask.
  static int KindOfFile(const CString& path, DWORD mask);

  // Takes the bitmap, deleting the one held so far with its GDI object;
  // the caller repaints the pane.
  void SetPreviewBitmap(CBitmap* bitmap);
  CBitmap* GetPreviewBitmap() const { return m_bitmap; }

  // Paints what the pane shows into rect of dc (the client area when
  // painting); rect's top-left corner is the pane's origin.
  void Draw(CDC* dc, const CRect& rect);

  // Where a bitmap of the size is drawn in the pane: at its own size and
  // centred when it is smaller both ways, else reduced to fit, keeping its
  // shape, and centred across. *stretch says whether it is reduced.
  static CRect FitBitmap(const CRect& pane, CSize bitmap, bool* stretch);
  // Where a metafile picture is played: the pane less one pixel on every
  // side, with the picture reduced or enlarged to fit it, keeping its shape,
  // and centred; the whole inner rectangle for an empty picture.
  static CRect FitMetafile(const CRect& pane, const CRect& picture);

  // The readers, on a file's bytes. A new bitmap of a .bmp file (made with
  // its palette when the colour table has 256 entries or fewer), or null
  // when any size, count or offset does not fit the bytes.
  static HBITMAP BitmapFromBmpBytes(const BYTE* data, std::size_t size);
  // A new enhanced metafile of a Windows metafile, with or without the
  // placeable header, and in *picture that header's bounding box (empty
  // without one); null when the header is not a metafile's.
  static HENHMETAFILE EnhMetaFileFromWmfBytes(const BYTE* data, std::size_t size, CRect* picture);

  // What the pane shows: the file (empty when it shows the bitmap or
  // nothing), whether preview is switched on and the file's kind.
  CString m_path;
  BOOL m_enabled = TRUE;
  int m_kind = -1;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawBitmap(CDC* dc, const CRect& rect, HBITMAP bitmap) const;
  void DrawMetafile(CDC* dc, const CRect& rect, HENHMETAFILE metafile, const CRect& picture) const;
  void DrawNotAvailable(CDC* dc, const CRect& rect);
  void DrawFile(CDC* dc, const CRect& rect);

  CBitmap* m_bitmap = nullptr;  // owned
};
