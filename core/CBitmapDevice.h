// CBitmapDevice: a bitmap resource selected into a memory DC, with the
// output device over it that painters copy blocks from.
#pragma once

#include <memory>

#include "core/CGdiOutputDevice.h"
#include "platform/base/WinTypes.h"

class CBitmapDevice {
 public:
  // Null when the resource cannot be loaded or selected.
  static std::unique_ptr<CBitmapDevice> Load(UINT id);
  ~CBitmapDevice();
  CBitmapDevice(const CBitmapDevice&) = delete;
  CBitmapDevice& operator=(const CBitmapDevice&) = delete;
  CGdiOutputDevice* GetDevice() { return &m_Device; }

 private:
  CBitmapDevice();
  struct Parts;
  std::unique_ptr<Parts> m_pParts;
  CGdiOutputDevice m_Device;
};
