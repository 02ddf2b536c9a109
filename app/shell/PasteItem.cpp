// Paste Item: a drawing or library item from the clipboard becomes a new
// item of the current library, with its own icon or one drawn from it.
#include "librarybar/LibraryObjectData.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/shell/CMainFrame.h"
#include "export/page/ObjectIcon.h"
#include "export/raster/DibUtils.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "resources/resource.h"
#include "view/interaction/NativePasteStream.h"

namespace {

// The clipboard's block of the format as bytes; empty when there is none.
std::vector<BYTE> ClipboardBytes(COleDataObject& clipboard, CLIPFORMAT format) {
  std::vector<BYTE> bytes;
  HGLOBAL block = clipboard.GetGlobalData(format);
  if (block == nullptr) return bytes;
  const SIZE_T size = GlobalSize(block);
  if (const auto* data = static_cast<const BYTE*>(GlobalLock(block))) {
    bytes.assign(data, data + size);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return bytes;
}

}  // namespace

void CMainFrame::OnPasteItem() {
  const auto drawingFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Drawing"));
  const auto libraryFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object"));
  COleDataObject clipboard;
  if (!clipboard.AttachClipboard()) {
    // Nothing above a command catches what it throws: a clipboard another
    // program holds is reported here, and nothing changes.
    AfxMessageBox(COleException(E_FAIL).GetErrorMessageText(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const bool hasDrawing = clipboard.IsDataAvailable(drawingFormat) != FALSE;
  if (!hasDrawing && !clipboard.IsDataAvailable(libraryFormat)) return;
  const std::vector<BYTE> bytes = ClipboardBytes(clipboard, hasDrawing ? drawingFormat : libraryFormat);
  clipboard.Release();
  if (bytes.empty()) return;

  CPasteItemData data;
  switch (ReadPasteItemData(bytes.data(), bytes.size(), data)) {
    case PasteItemRead::Nothing: return;
    case PasteItemRead::EmbeddedObject: AfxMessageBox(IDS_CANT_PUT_OLE_OBJECT, MB_OK); return;
    case PasteItemRead::Read: break;
  }
  HBITMAP icon = !data.iconDib.empty() ? DibBytesToBitmap(data.iconDib) : DrawObjectIcon(*data.object, data.wholeGroup);
  if (icon == nullptr) return;
  const int item = m_wndLibraryBar.AddItemFromSelection(data.object, icon, data.fonts.get());
  if (item < 0) {
    // The bar took nothing: the icon is still ours.
    ::DeleteObject(icon);
    return;
  }
  if (data.hasRecord) m_wndLibraryBar.SetItemTexts(item, data.name, data.secondText);
}
