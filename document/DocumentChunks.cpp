// The chunk stream at the end of a native map file: the hyperlink pages
// ("HYPL"), the map settings with the current map style ("MIND") and the
// chunks of other tags, kept as they were read.
#include <cstdlib>
#include <new>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "core/IArchiveDocument.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/HyperlinkChunks.h"
#include "platform/base/CMemFile.h"
#include "platform/base/CSharedFile.h"

namespace {

// A tag's four letters in file order, read or written as one int32.
constexpr DWORD Tag(const char (&letters)[5]) {
  return static_cast<DWORD>(static_cast<BYTE>(letters[0])) | static_cast<DWORD>(static_cast<BYTE>(letters[1])) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(letters[2])) << 16 |
         static_cast<DWORD>(static_cast<BYTE>(letters[3])) << 24;
}
constexpr DWORD MindTag = Tag("MIND");
constexpr DWORD HyplTag = Tag("HYPL");

constexpr int PageEnd = -1;
constexpr int StreamEnd = -666;
constexpr int MindVersion = 4;
// Arrange (Radial) to Arrange (Bottom); Clockwise from Top to Down Both
// Sides - Left First.
constexpr int LastArrangementMode = 4;
constexpr int LastBranchOrder = 5;
constexpr int StreamBuffer = 4096;
constexpr UINT MindGrowStep = 1024;

// Framework archives know the document only as the framework's document.
IArchiveDocument* ToArchiveDocument(CDocument* document) { return dynamic_cast<CPlexarDoc*>(document); }
[[maybe_unused]] const bool g_conversionInstalled = (SetArchiveDocumentConversion(&ToArchiveDocument), true);

void WriteMind(CPlexarDoc& document, CArchiveStream& ar) {
  CDrawing& drawing = document.m_Drawing;
  ar.WriteInt32(MindVersion);
  ar.WriteInt32(drawing.GetArrangementMode());
  drawing.GetMapStyle().Serialize(ar, MindVersion);
  ar.WriteByte(drawing.IsAutoNumbering() ? 1 : 0);
  ar.WriteInt32(drawing.GetMainTopicOrder());
  ar.WriteByte(document.m_DefaultBackground ? 1 : 0);
  if (!document.m_DefaultBackground) {
    COLORREF colour = document.m_BackgroundColor;
    SerializeColor(ar, colour);
  }
}

// Applies the settings as they are read, so that a chunk cut short keeps
// what came before the cut; the caller treats the throw as damage.
void ReadMind(CPlexarDoc& document, CArchiveStream& ar) {
  CDrawing& drawing = document.m_Drawing;
  const int version = ar.ReadInt32();
  if (version < 1 || version > MindVersion) ar.ThrowDamaged();
  // A mode or order no command can set keeps the drawing's own and marks
  // the chunk damaged: the layouts index their tables by them.
  const int arrangement = ar.ReadInt32();
  if (arrangement >= 0 && arrangement <= LastArrangementMode)
    drawing.SetArrangementMode(arrangement);
  else
    ar.MarkDamaged();
  if (version < 4) drawing.SetMainTopicOrder(BranchOrderFromArrangement(drawing.GetArrangementMode()));
  drawing.GetMapStyle().Serialize(ar, version);
  if (version == 1) {
    drawing.PrintSize = ar.ReadByte();
    drawing.m_PrintSizeCount = ar.ReadByte();
  }
  if (version >= 3) drawing.SetAutoNumbering(ar.ReadByte() != 0);
  if (version >= 4) {
    const int order = ar.ReadInt32();
    if (order >= 0 && order <= LastBranchOrder)
      drawing.SetMainTopicOrder(order);
    else
      ar.MarkDamaged();
    document.m_DefaultBackground = ar.ReadByte() != 0;
    if (!document.m_DefaultBackground) SerializeColor(ar, document.m_BackgroundColor);
  }
}

void WriteChunk(CArchiveStream& ar, DWORD tag, const BYTE* bytes, DWORD length) {
  ar.WriteInt32(static_cast<int>(length));
  ar.WriteInt32(static_cast<int>(tag));
  if (length != 0) ar.Write(bytes, length);
}

void StoreChunks(CPlexarDoc& document, CArchiveStream& ar) {
  document.SerializeHyperlinkChunk(ar, nullptr);

  CMemFile mind(MindGrowStep);
  {
    CArchiveStream inner(&mind, CArchiveStream::store, StreamBuffer);
    inner.SetDocument(&document);
    WriteMind(document, inner);
    inner.Flush();
  }
  const DWORD length = mind.GetLength();
  BYTE* payload = mind.Detach();
  try {
    WriteChunk(ar, MindTag, payload, length);
  } catch (...) {
    free(payload);
    throw;
  }
  free(payload);

  for (const CPlexarDoc::CKeptChunk& chunk : document.m_KeptChunks)
    WriteChunk(ar, chunk.tag, chunk.bytes.data(), static_cast<DWORD>(chunk.bytes.size()));
}

// Reads one chunk's payload in a stream of its own, so that a payload that
// ends early cannot take the rest of the file with it. False when it
// could not be read as laid out.
template <class Reader>
bool ReadPayload(CPlexarDoc& document, std::vector<BYTE>& payload, Reader read) {
  CMemFile file(payload.data(), static_cast<UINT>(payload.size()));
  CArchiveStream inner(&file, CArchiveStream::load, StreamBuffer);
  inner.SetDocument(&document);
  try {
    read(inner);
  } catch (const CException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return !inner.IsDamaged();
}

void LoadChunks(CPlexarDoc& document, CArchiveStream& ar) {
  // Chunks kept from an earlier read of the same document would otherwise be
  // written back twice.
  document.m_KeptChunks.clear();
  try {
    for (;;) {
      const ULONGLONG left = ar.BytesLeft();
      // The normal end of a file: nothing after the last chunk.
      if (left == 0) return;
      const int length = ar.ReadInt32();
      const auto tag = static_cast<DWORD>(ar.ReadInt32());
      if (length < 0 || static_cast<ULONGLONG>(length) > ar.BytesLeft()) {
        ar.MarkDamaged();
        return;
      }
      std::vector<BYTE> payload(static_cast<std::size_t>(length));
      if (length != 0 && ar.Read(payload.data(), static_cast<UINT>(length)) != static_cast<UINT>(length)) {
        ar.MarkDamaged();
        return;
      }
      bool read = true;
      if (tag == MindTag) {
        read = ReadPayload(document, payload, [&document](CArchiveStream& inner) { ReadMind(document, inner); });
      } else if (tag == HyplTag) {
        read = ReadPayload(document, payload,
                           [&document](CArchiveStream& inner) { document.SerializeHyperlinkChunk(inner, nullptr); });
      } else {
        document.m_KeptChunks.push_back({tag, std::move(payload)});
      }
      if (!read) ar.MarkDamaged();
    }
  } catch (const CException&) {
    // A file that ends inside a chunk's frame, or cannot be read on.
    ar.MarkDamaged();
  } catch (const std::bad_alloc&) {
    ar.MarkDamaged();
  }
}

void StoreHyperlinks(CPlexarDoc& document, CArchiveStream& ar, CMapObject* object) {
  if (object != nullptr) {
    object->SerializeHyperlinkExtras(ar);
    ar.WriteInt32(PageEnd);
    return;
  }
  const CDrawing& drawing = document.m_Drawing;
  for (int p = 0; p < drawing.GetPageCount(); ++p) {
    // The root group's own link is never written, only what it holds.
    if (const CMapObject* root = drawing.GetPage(p)->GetRootGroup()) {
      for (int i = 0; i < root->GetMemberCount(); ++i) root->GetMember(i)->SerializeHyperlinkExtras(ar);
    }
    ar.WriteInt32(PageEnd);
  }
  ar.WriteInt32(StreamEnd);
}

void LoadHyperlinks(CPlexarDoc& document, CArchiveStream& ar, CMapObject* object) {
  const CDrawing& drawing = document.m_Drawing;
  int page = 0;
  for (;;) {
    const int word = ar.ReadInt32();
    if (object != nullptr) {
      if (word == PageEnd) return;
    } else if (word == StreamEnd) {
      return;
    } else if (word == PageEnd) {
      ++page;
      continue;
    }
    CMapObject* found = nullptr;
    if (object != nullptr) {
      found = object->FindObjectById(word);
    } else if (page < drawing.GetPageCount()) {
      if (CMapObject* root = drawing.GetPage(page)->GetRootGroup()) found = root->FindObjectById(word);
    } else {
      // More page ends than pages: the record belongs to no page.
      ar.MarkDamaged();
    }
    const BYTE named = ar.ReadByte();
    CHyperlink* link = found != nullptr ? found->m_pHyperlink : nullptr;
    if (link != nullptr) {
      link->m_OpenAtPage = named != 0 ? 1 : 0;
      if (named != 0) ar.ReadString(link->m_PageName);
    } else if (named != 0) {
      CString dropped;
      ar.ReadString(dropped);
    }
  }
}

}  // namespace

void CPlexarDoc::SerializeChunks(CArchiveStream& ar) {
  ar.SetDocument(this);
  if (ar.IsStoring())
    StoreChunks(*this, ar);
  else
    LoadChunks(*this, ar);
}

int CPlexarDoc::SerializeHyperlinkChunk(CArchiveStream& ar, CMapObject* object) {
  if (ar.IsLoading()) {
    LoadHyperlinks(*this, ar, object);
    return 1;
  }
  CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, HyperlinkGrowStep);
  {
    CArchiveStream inner(&file, CArchiveStream::store, StreamBuffer);
    inner.SetDocument(ar.GetDocument());
    StoreHyperlinks(*this, inner, object);
    inner.Flush();
  }
  PadToHyperlinkGrowStep(file);
  const DWORD length = file.GetLength();
  HGLOBAL block = file.Detach();
  try {
    WriteChunk(ar, HyplTag, static_cast<const BYTE*>(GlobalLock(block)), length);
  } catch (...) {
    GlobalUnlock(block);
    GlobalFree(block);
    throw;
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return 1;
}
