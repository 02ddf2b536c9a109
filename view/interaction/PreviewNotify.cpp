// The map view's answer to the picture export options' preview request: the
// request's picture rendered and reduced to its colour depth.
#include <vector>

#include "document/CPlexarDoc.h"
#include "export/page/RenderMapToBitmap.h"
#include "export/raster/DibUtils.h"
#include "platform/base/GlobalMemory.h"
#include "view/mapview/CPlexarView.h"

namespace {

bool IsPictureDepth(int bits) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

}  // namespace

const UINT CPlexarView::s_nPreviewNotifyMessage = CPlexarView::GetImageExportPreviewMessage();

LRESULT CPlexarView::OnPreviewNotify(WPARAM, LPARAM lParam) {
  // Any window may send the registered message with any value, so the
  // address is read only when it names a request alive in this process.
  const auto* address = reinterpret_cast<const void*>(lParam);
  if (address == nullptr || !IsLiveExportRequest(address)) return 0;
  auto* request = reinterpret_cast<CPictureExportRequest*>(lParam);
  const int bits = request->m_BitCount;
  if (!IsPictureDepth(bits)) return 0;
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return 0;

  std::vector<CMapObject*> selected;
  for (int i = 0; i < m_selection.GetSize(); ++i) selected.push_back(m_selection[i]->m_pObject);
  CBitmap* bitmap =
      RenderMapToBitmap(&document->m_Drawing, request, selected.data(), static_cast<int>(selected.size()));
  if (bitmap == nullptr) return 0;
  HGLOBAL dib = BitmapToDibEx(static_cast<HBITMAP>(*bitmap), 0, bits, nullptr);
  if (dib != nullptr) {
    // Without a bitmap from the DIB the rendered one is kept.
    if (HBITMAP reduced = DibToBitmap(dib)) {
      bitmap->DeleteObject();
      bitmap->Attach(reduced);
    }
    GlobalFree(dib);
  }
  return reinterpret_cast<LRESULT>(bitmap);
}
