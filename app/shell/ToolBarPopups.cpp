/*
 * Turns a tool bar button's command id into the menu or colour popup that it drops down. The line
 * and pattern buttons go through a switch that pairs a menu resource with the class of its menu,
 * while the colour buttons are looked up in a static table of item lists. The two sets of ids do
 * not overlap, so at most one of the two functions answers a given button. Opening a colour popup
 * also refreshes the document's custom colours from its drawing's palette.
 */
#include "app/shell/ToolBarPopups.h"

#include <algorithm>
#include <iterator>

#include "app/controls/CLineEndMenu.h"
#include "app/controls/CLineStyleMenu.h"
#include "app/controls/CLineWidthMenu.h"
#include "app/controls/CPopupWnd.h"
#include "app/controls/CSwatchMenu.h"
#include "document/CPlexarDoc.h"
#include "resources/resource.h"

namespace {

// Taking the array by reference lets N be deduced, 5 for kLineColorItems; a plain pointer would
// not compile.
template <size_t N>
constexpr int CountOf(const UINT (&)[N]) {
  return static_cast<int>(N);
}

// The colour popups: the button, its items (0 a separator) and the swatch
// command.
struct ColorPopup {
  UINT button;
  const UINT* items;
  int count;
  // In each row of the table this id is also one of the row's items.
  UINT swatchCommand;
};
const UINT kLineColorItems[] = {32966, 0, 32968, 0, 32967};
const UINT kFillColorItems[] = {32971, 0, 32973, 0, 32972};
const UINT kShadowItems[] = {32974, 0, 32975, 0, 32976};
const UINT kTextColorItems[] = {1199, 0, 32992};
const UINT kTextBackgroundItems[] = {1251, 0, 1250, 0, 32993};
const ColorPopup kColorPopups[] = {
    {32899, kLineColorItems, CountOf(kLineColorItems), 32968},
    {32786, kFillColorItems, CountOf(kFillColorItems), 32973},
    {32854, kShadowItems, CountOf(kShadowItems), 32975},
    {1175, kTextColorItems, CountOf(kTextColorItems), 1199},
    {1249, kTextBackgroundItems, CountOf(kTextBackgroundItems), 1250},
};

}  // namespace

std::unique_ptr<COwnerDrawMenu> LoadButtonMenu(UINT button) {
  std::unique_ptr<COwnerDrawMenu> menu;
  UINT resource = 0;
  switch (button) {
    case 32900: resource = IDR_LINE_WIDTH_MENU; menu = std::make_unique<CLineWidthMenu>(); break;
    case 32901: resource = IDR_LINE_STYLE_MENU; menu = std::make_unique<CLineStyleMenu>(); break;
    case 32896: resource = IDR_LINE_END_MENU; menu = std::make_unique<CLineEndMenu>(); break;
    case 32902: resource = IDR_PATTERN_MENU; menu = std::make_unique<CSwatchMenu>(); break;
    default: return nullptr;
  }
  // A resource that loads but has no submenu at position 0 is refused as well, and the unique_ptr
  // destroys the menu.
  if (!menu->LoadMenu(resource) || menu->GetSubMenu(0) == nullptr) return nullptr;
  return menu;
}

CPopupWnd* OpenColorPopup(UINT button, CWnd* owner, int x, int y, CDocument* document) {
  const auto entry = std::find_if(std::begin(kColorPopups), std::end(kColorPopups),
                                  [button](const ColorPopup& each) { return each.button == button; });
  if (entry == std::end(kColorPopups)) return nullptr;
  auto* popup = new CPopupWnd;
  // The cast also gives null for a null document, and then the popup's colours are left as
  // constructed.
  if (auto* map = dynamic_cast<CPlexarDoc*>(document)) {
    // A swatch reports its index, which the colour commands take as a
    // palette index: the grid shows the palette's first sixteen entries,
    // as the document's palette holds them now.
    const COLORREF* palette = map->m_Drawing.GetPalette();
    std::copy(palette, palette + std::size(map->m_CustomColors), std::begin(map->m_CustomColors));
    std::copy(std::begin(map->m_CustomColors), std::end(map->m_CustomColors), popup->m_SwatchColors);
  }
  // Until Popup succeeds the object belongs to this function, so a failure must delete it here.
  if (!popup->Popup(owner, x, y, entry->items, entry->count, entry->swatchCommand)) {
    delete popup;
    return nullptr;
  }
  return popup;
}
