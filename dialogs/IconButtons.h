// Push buttons that show one picture each of a strip of icons, drawn over
// the button face where the strip has its transparent light grey.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CImageList.h"

class CWnd;

class CIconButtons {
 public:
  // Cuts bitmap stripId into size-pixel icons and gives icon i to the
  // button buttonIds[i] of dialog. FALSE when the strip is missing.
  BOOL Load(CWnd* dialog, UINT stripId, int size, const std::vector<int>& buttonIds);
  const CImageList& GetImageList() const { return m_Images; }

 private:
  CImageList m_Images;
  // The pictures stay as long as the buttons show them.
  std::vector<std::unique_ptr<CBitmap>> m_Pictures;
};
