// The group's hyperlink records, and its hyperlink chunk inside clipboard
// and drag data.
#include <cstring>
#include <new>

#include "core/CArchiveStream.h"
#include "core/IArchiveDocument.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/HyperlinkChunks.h"
#include "platform/base/CArchive.h"
#include "platform/base/CSharedFile.h"

// Carries hyperlink data for a group and what it holds. The extras recurse: the group's own part
// goes first, then each member in list order, so the members must be in place before this runs on
// a loading stream. The clipboard chunk does not walk the members here. It hands the whole group
// to the document, through one memory block on storing and chunk by chunk on loading.
void CGroupObject::SerializeHyperlinkExtras(CArchiveStream& ar) {
  CMapObject::SerializeHyperlinkExtras(ar);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SerializeHyperlinkExtras(ar);
}

int CGroupObject::SerializeHyperlinkChunks(CArchive& ar) {
  IArchiveDocument* document = ArchiveDocumentOf(ar.m_pDocument);
  if (ar.IsStoring()) {
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, HyperlinkGrowStep);
    {
      CArchiveStream stream(&file, CArchiveStream::store, 4096);
      stream.SetDocument(document);
      if (document != nullptr) document->SerializeHyperlinkChunk(stream, this);
      // The loading loop stops at a length below 1, so this -1 ends the list even when there is no
      // document and nothing precedes it. Padding added afterwards lies past that stop.
      stream.WriteInt32(-1);
      stream.Flush();
    }
    PadToHyperlinkGrowStep(file);
    const DWORD length = file.GetLength();
    HGLOBAL block = file.Detach();
    if (block != nullptr) {
      ar.Write(GlobalLock(block), length);
      GlobalUnlock(block);
      GlobalFree(block);
    }
    return 1;
  }

  try {
    for (;;) {
      int length = 0;
      ar >> length;
      if (length < 1) return 1;
      char tag[4];
      ar.RequireBytes(sizeof tag);
      ar.Read(tag, sizeof tag);
      // The length counts the bytes after the four-byte tag, and is checked here before it sizes
      // an allocation.
      ar.RequireBytes(static_cast<ULONGLONG>(length));
      if (document != nullptr && std::memcmp(tag, "HYPL", 4) == 0) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length));
        if (block == nullptr) AfxThrowMemoryException();
        CSharedFile file;
        file.SetHandle(block, FALSE);
        if (ar.Read(GlobalLock(block), static_cast<UINT>(length)) != static_cast<UINT>(length))
          AfxThrowArchiveException(CArchiveException::endOfFile);
        GlobalUnlock(block);
        CArchiveStream stream(&file, CArchiveStream::load, 4096);
        stream.SetDocument(document);
        document->SerializeHyperlinkChunk(stream, this);
      } else {
        // An archive reads ahead of its caller. Flushing first puts the file back at the archive's
        // own position, so the relative seek passes over exactly this chunk.
        ar.Flush();
        ar.GetFile()->Seek(length, CFile::current);
      }
    }
  } catch (const CException&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
