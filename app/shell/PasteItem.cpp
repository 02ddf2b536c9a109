// Paste Item: a drawing or library item from the clipboard becomes a new
// item of the current library, with its own icon or one drawn from it.
#include "app/shell/PasteItem.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/shell/CMainFrame.h"
#include "app/shell/LibraryBarOperations.h"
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

PasteItemRead ReadPasteItemData(const void* bytes, std::size_t size, CPasteItemData& data) {
  if (bytes == nullptr || size == 0 || size > UINT_MAX) return PasteItemRead::Nothing;
  // A library cannot keep an embedded object: refused before anything else
  // is read.
  int header = 0;
  if (size < sizeof header) return PasteItemRead::Nothing;
  std::memcpy(&header, bytes, sizeof header);
  if ((header & 1) != 0) return PasteItemRead::EmbeddedObject;
  // The memory file reads from a buffer of its own.
  std::vector<BYTE> copy(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  NativePasteStream stream;
  try {
    ReadNativePasteStream(&file, nullptr, NativePasteTail::LibraryRecord, stream);
  } catch (const CException&) {
    return PasteItemRead::Nothing;
  }
  CGroupObject* group = stream.carrier.get();
  const CMapObject* source = group->GetMemberCount() == 1 ? group->GetMember(0) : group;
  if (source == nullptr) return PasteItemRead::Nothing;
  CPasteItemData read;
  read.wholeGroup = source == group;
  read.object.reset(source->Clone());
  if (read.object == nullptr) return PasteItemRead::Nothing;
  read.fonts = std::move(stream.fonts);
  read.hasRecord = stream.hasRecord;
  read.name = stream.name;
  read.secondText = stream.secondText;
  read.iconDib = std::move(stream.iconDib);
  data = std::move(read);
  return PasteItemRead::Read;
}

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
  ILibraryBarOperations& library = GetLibraryBarOperations();
  const int item = library.AddItemFromSelection(m_wndLibraryBar, data.object, icon, *data.fonts);
  if (item < 0) {
    // The bar took nothing: the icon is still ours.
    ::DeleteObject(icon);
    return;
  }
  if (data.hasRecord) library.SetItemTexts(m_wndLibraryBar, item, data.name, data.secondText);
}
