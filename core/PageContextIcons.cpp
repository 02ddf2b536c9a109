// The page context's note and link icons, loaded on first use.
#include "core/CBitmapDevice.h"
#include "core/CPageContext.h"
#include "resources/resource.h"

namespace {

// A failed load is tried again on the next use: the resources may not be
// installed yet when the first page is drawn.
CGdiOutputDevice* LoadOnce(std::unique_ptr<CBitmapDevice>& slot, UINT id) {
  if (!slot) slot = CBitmapDevice::Load(id);
  return slot ? slot->GetDevice() : nullptr;
}

}  // namespace

CGdiOutputDevice* CPageContext::GetLinkIcon() { return LoadOnce(m_pLinkIcon, IDB_LINK_ICON); }

CGdiOutputDevice* CPageContext::GetNoteIcon() { return LoadOnce(m_pNoteIcon, IDB_NOTE_ICON); }
