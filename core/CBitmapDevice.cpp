// A bitmap resource in a memory device.
#include "core/CBitmapDevice.h"

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

// Members go in reverse order, so dc is destroyed before the bitmap selected into it.
struct CBitmapDevice::Parts {
  CBitmap bitmap;
  CDC dc;
};

CBitmapDevice::CBitmapDevice() : m_pParts(std::make_unique<Parts>()) {}

// Runs before the members are destroyed, so m_Device lets go of the DC while it still exists.
CBitmapDevice::~CBitmapDevice() { m_Device.SetDC(nullptr); }

std::unique_ptr<CBitmapDevice> CBitmapDevice::Load(UINT id) {
  HBITMAP loaded = LoadBitmap(nullptr, id);
  if (loaded == nullptr) return nullptr;
  std::unique_ptr<CBitmapDevice> result(new CBitmapDevice);
  result->m_pParts->bitmap.Attach(loaded);
  // Either failure destroys result before its device has been given the DC.
  if (!result->m_pParts->dc.CreateCompatibleDC(nullptr) || result->m_pParts->dc.SelectObject(&result->m_pParts->bitmap) == nullptr)
    return nullptr;
  result->m_Device.SetDC(&result->m_pParts->dc);
  return result;
}
