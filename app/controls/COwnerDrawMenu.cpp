// The owner-drawn menu base: converting a resource's items and drawing
// them as centred text.
#include "app/controls/COwnerDrawMenu.h"

#include "app/controls/OwnerDrawPainters.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/SystemParameters.h"

IMPLEMENT_DYNAMIC(COwnerDrawMenu, CMenu)

COwnerDrawMenu::COwnerDrawMenu() {
  NONCLIENTMETRICS metrics{};
  // The system tells the structure's version by cbSize, so it must be set before the call. When
  // the call fails, 19 stands in and items are 21 high.
  metrics.cbSize = sizeof(metrics);
  const int menuHeight =
      ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) ? metrics.iMenuHeight : 19;
  m_ItemHeight = menuHeight + 2;
}

COwnerDrawMenu::~COwnerDrawMenu() {
  // The menu goes first, so that no item is left naming a record.
  DestroyMenu();
  // The items hold plain pointers to the records in m_Texts, so they go before what they point to.
  m_Items.clear();
  m_Texts.clear();
}

BOOL COwnerDrawMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCE(id)); }

BOOL COwnerDrawMenu::LoadMenu(LPCTSTR name) {
  if (!CMenu::LoadMenu(name)) return FALSE;
  ConvertItems();
  return TRUE;
}

// Gives each command item of the first popup a text record and an item record, then marks it
// owner-drawn. ModifyMenu replaces an item in place, so the positions still to be visited do not
// shift.
void COwnerDrawMenu::ConvertItems() {
  HMENU popup = ::GetSubMenu(m_hMenu, 0);
  if (popup == nullptr) return;
  const int count = ::GetMenuItemCount(popup);
  for (int position = 0; position < count; ++position) {
    const UINT commandId = ::GetMenuItemID(popup, position);
    // Separators stay plain; so does a nested popup, which has no command.
    if (commandId == 0 || commandId == static_cast<UINT>(-1)) continue;
    auto text = std::make_unique<COwnerDrawText>();
    auto item = std::make_unique<COwnerDrawItem>();
    item->m_pMenu = this;
    item->m_pText = text.get();
    // Called before the text and the command are filled in below: an override finds an empty text
    // and command 0 here.
    OnAddItem(item.get());
    // The text has to be read before ModifyMenu turns the item owner-drawn and its string is gone
    // from the menu. Without a buffer the call returns just the length; a text of 5 characters
    // then gets a buffer of 12.
    const int length = ::GetMenuString(popup, static_cast<UINT>(position), nullptr, 0, MF_BYPOSITION);
    if (length > 0) {
      CString buffer;
      ::GetMenuString(popup, static_cast<UINT>(position), buffer.GetBuffer(length * 2 + 2), length * 2 + 2,
                      MF_BYPOSITION);
      buffer.ReleaseBuffer();
      text->m_Text = buffer;
    }
    text->m_CommandId = commandId;
    m_Texts.push_back(std::move(text));
    m_Items.push_back(std::move(item));
    ::ModifyMenu(popup, static_cast<UINT>(position), MF_BYPOSITION | MF_OWNERDRAW, commandId,
                 reinterpret_cast<LPCSTR>(m_hMenu));
  }
}

void COwnerDrawMenu::OnAddItem(COwnerDrawItem*) {}

// A linear search by command: of two items sharing a command, the one converted first is found,
// and its text is drawn for both.
COwnerDrawItem* COwnerDrawMenu::FindItem(UINT commandId) const {
  for (const auto& item : m_Items) {
    if (item->m_pText->m_CommandId == commandId) return item.get();
  }
  return nullptr;
}

COwnerDrawText* COwnerDrawMenu::TextOf(const DRAWITEMSTRUCT* drawItem) const {
  if (drawItem == nullptr) return nullptr;
  COwnerDrawItem* item = FindItem(drawItem->itemID);
  return item != nullptr ? item->m_pText : nullptr;
}

void COwnerDrawMenu::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
  if (measureItem == nullptr) return;
  measureItem->itemWidth = 100;
  measureItem->itemHeight = static_cast<UINT>(m_ItemHeight);
}

void COwnerDrawMenu::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  const COwnerDrawText* text = TextOf(drawItem);
  if (text == nullptr) return;
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CItemClip clip(dc, drawItem->rcItem);
  if (!clip.IsOpen()) return;
  CRect rect(drawItem->rcItem);
  const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
  COLORREF textColor = 0;
  if (selected) {
    CBrush brush(::GetSysColor(COLOR_HIGHLIGHT));
    dc->FillRect(&rect, &brush);
    dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    textColor = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    const COLORREF menu = ::GetSysColor(COLOR_MENU);
    CBrush brush(menu);
    dc->FillRect(&rect, &brush);
    dc->Draw3dRect(&rect, menu, menu);
    textColor = ::GetSysColor(COLOR_MENUTEXT);
  }
  const COLORREF oldText = dc->SetTextColor(textColor);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text->m_Text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The device context is only lent for this item, so its mode and colour go back as they were.
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
}

// Works by swapping the record's text for the length of one draw, so the item's own text is copied
// first. The base drawing is called by its qualified name, which lets a derived DrawItem use this
// method without being entered again.
void COwnerDrawMenu::DrawItemAs(LPDRAWITEMSTRUCT drawItem, UINT textId) {
  COwnerDrawText* text = TextOf(drawItem);
  if (text == nullptr) return;
  const CString own = text->m_Text;
  text->m_Text.LoadString(textId);
  // The base draws whatever text the record holds at this moment.
  COwnerDrawMenu::DrawItem(drawItem);
  text->m_Text = own;
}
