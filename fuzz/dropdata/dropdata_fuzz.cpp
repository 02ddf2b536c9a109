// Fuzz target: data any program could drag onto a map view (native bytes
// under "Plexar Drawing" or "Plexar Library Object", CF_TEXT, a DIB taken
// as a bitmap, EMF bytes, "Object Descriptor") through the view's drag
// enter, a drag-over and then a drop or a leave. Whatever the data, the
// view ends holding no drop objects and no open undo step; a leave leaves
// the page as it was, and a drop that is undone takes its objects away.
//
// Input: a flags byte (bit 0 library format rather than drawing, bit 1
// drop rather than leave, bits 2-3 the keys), then up to five forms in the
// order native, text, DIB, EMF, descriptor, each a 16-bit little-endian
// length and its bytes; a form whose length is 0 is not offered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "export/raster/DibUtils.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr std::uint64_t kDropdataFuzzMaxFuzzPixels = std::uint64_t{1} << 20;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::string Form() {
    const std::size_t length = Byte() | (static_cast<std::size_t>(Byte()) << 8);
    const std::size_t take = std::min(length, m_size - m_at);
    std::string bytes(reinterpret_cast<const char*>(m_data + m_at), take);
    m_at += take;
    return bytes;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

HGLOBAL Block(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block != nullptr && !bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const std::string native = in.Form();
  const std::string text = in.Form();
  const std::string dib = in.Form();
  const std::string emf = in.Form();
  const std::string descriptor = in.Form();

  auto* source = new COleDataSource;
  if (!native.empty()) {
    const char* name = (flags & 1) != 0 ? "Plexar Library Object" : "Plexar Drawing";
    source->CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(name)), Block(native));
  }
  if (!text.empty()) source->CacheGlobalData(CF_TEXT, Block(text));
  if (const std::optional<PackedDibView> view = ParsePackedDib(dib.data(), dib.size())) {
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(view->layout.width) * static_cast<std::uint64_t>(view->layout.height);
    HGLOBAL block = pixels <= kDropdataFuzzMaxFuzzPixels ? Block(dib) : nullptr;
    if (HBITMAP bitmap = block != nullptr ? DibToBitmap(block) : nullptr) {
      STGMEDIUM medium;
      medium.tymed = TYMED_GDI;
      medium.hBitmap = bitmap;
      source->CacheData(CF_BITMAP, &medium);
    }
    if (block != nullptr) GlobalFree(block);
  }
  if (!emf.empty()) {
    if (HENHMETAFILE metafile =
            SetEnhMetaFileBits(static_cast<UINT>(emf.size()), reinterpret_cast<const BYTE*>(emf.data()))) {
      STGMEDIUM medium;
      medium.tymed = TYMED_ENHMF;
      medium.hEnhMetaFile = metafile;
      source->CacheData(CF_ENHMETAFILE, &medium);
    }
  }
  if (!descriptor.empty()) source->CacheGlobalData(ObjectDescriptorClipboardFormat(), Block(descriptor));

  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  document.CreateDefaultPage();
  auto* view = new CPlexarView;
  document.AddView(view);
  CPageContext* context = view->GetPageContext();
  CMapPage* page = document.m_Drawing.GetPage(0);
  if (page == nullptr) std::abort();
  context->InitResolution();
  context->SetDrawing(&document.m_Drawing);
  context->UpdateScale();
  context->SetCurrentPage(page);
  auto* root = static_cast<CGroupObject*>(page->GetRootGroup());
  root->SetPageContext(context);
  view->m_pRootGroup = root;
  const int members = root->GetMemberCount();

  {
    COleDataObject object;
    object.Attach(source, TRUE);
    const DWORD keys = ((flags & 4) != 0 ? MK_CONTROL : 0) | ((flags & 8) != 0 ? MK_SHIFT : 0);
    view->OnDragEnter(&object, keys, CPoint(200, 150));
    const DROPEFFECT effect = view->OnDragOver(&object, keys, CPoint(240, 170));
    if ((flags & 2) != 0 && effect != DROPEFFECT_NONE) {
      view->OnDrop(&object, effect, CPoint(260, 180));
      if (document.m_Drawing.GetUndoList()->GetOpenStep() != nullptr) std::abort();
      document.Undo();
    } else {
      view->OnDragLeave();
    }
    object.Release();
  }
  source->InternalRelease();
  if (view->m_dropObjects.GetSize() != 0 || root->GetMemberCount() != members) std::abort();

  view->ClearSelection(-1);
  document.RemoveView(view);
  delete view;
  return 0;
}
