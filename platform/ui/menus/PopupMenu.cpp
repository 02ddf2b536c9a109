// Popup menus: WM_INITMENUPOPUP to the owner, owner-drawn items measured and
// drawn through it, then the choice (scripted in tests, a toolkit menu
// otherwise).
#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QWidgetAction>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/dialogs/PromptSupport.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/menus/MenuBar.h"
#include "platform/ui/menus/MenuTable.h"

namespace {

constexpr int kMaxItemExtent = 2000;

// The picture of one owner-drawn item as its owner (or its menu object)
// draws it; null when the item measured empty.
QImage DrawOwnerItem(HMENU menu, const ui::menu::Item& item, HWND owner) {
  MEASUREITEMSTRUCT measure{ODT_MENU, 0, item.id, 0, 0, item.data};
  if (!::SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure))) {
    if (CMenu* object = CMenu::FromHandlePermanent(menu)) object->MeasureItem(&measure);
  }
  const int width = static_cast<int>(std::min<UINT>(measure.itemWidth, kMaxItemExtent));
  const int height = static_cast<int>(std::min<UINT>(measure.itemHeight, kMaxItemExtent));
  if (width <= 0 || height <= 0) return {};
  CDC dc;
  CBitmap bitmap;
  // A colour surface: one compatible with the new memory DC would be its
  // monochrome 1 x 1 default, and colour items would come out black and white.
  if (!dc.CreateCompatibleDC(nullptr) || !bitmap.CreateBitmap(width, height, 1, 32, nullptr)) return {};
  CBitmap* old = dc.SelectObject(&bitmap);
  // The item lies on the menu's background, as in a menu window: owners
  // that draw only their picture leave the menu colour around it.
  const RECT whole{0, 0, width, height};
  CBrush background(::GetSysColor(COLOR_MENU));
  dc.FillRect(&whole, &background);
  const UINT state = (item.flags & MF_GRAYED ? ODS_GRAYED : 0) | (item.flags & MF_DISABLED ? ODS_DISABLED : 0) |
                     (item.flags & MF_CHECKED ? ODS_CHECKED : 0);
  DRAWITEMSTRUCT draw{ODT_MENU, 0, item.id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu),
                      dc.GetSafeHdc(), RECT{0, 0, width, height}, item.data};
  if (!::SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw))) {
    if (CMenu* object = CMenu::FromHandlePermanent(menu)) object->DrawItem(&draw);
  }
  dc.SelectObject(old);
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  bitmap.GetBitmapBits(static_cast<DWORD>(pixels.size() * 4), pixels.data());
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    std::memcpy(image.scanLine(y), pixels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
  }
  return image;
}

// Owner-drawn pictures of a menu and its popups, drawn before it shows.
void DrawOwnerItems(HMENU menu, HWND owner, int depth, std::map<std::pair<HMENU, size_t>, QImage>* images) {
  const ui::menu::Menu* m = ui::menu::Find(menu);
  if (!m || depth > 32) return;
  const std::vector<ui::menu::Item> items = m->items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].popup) {
      DrawOwnerItems(items[i].popup, owner, depth + 1, images);
    } else if (items[i].flags & MF_OWNERDRAW) {
      (*images)[{menu, i}] = DrawOwnerItem(menu, items[i], owner);
    }
  }
}

void InitPopups(HMENU menu, HWND owner, UINT index, int depth) {
  if (!ui::menu::Find(menu) || depth > 32) return;
  ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(index), FALSE));
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i)) InitPopups(sub, owner, static_cast<UINT>(i), depth + 1);
  }
}

CString ItemTexts(HMENU menu) {
  CString text;
  const ui::menu::Menu* m = ui::menu::Find(menu);
  if (!m) return text;
  for (const ui::menu::Item& item : m->items) {
    if (!text.IsEmpty()) text += '\n';
    text += (item.flags & MF_SEPARATOR) ? CString("-") : item.text;
  }
  return text;
}

// Tells the owner which item is highlighted, so that a status bar can show
// the command's prompt.
void SelectItem(HWND owner, HMENU menu, size_t index) {
  const ui::menu::Menu* m = ui::menu::Find(menu);
  if (!m || index >= m->items.size() || !IsWindow(owner)) return;
  const ui::menu::Item& item = m->items[index];
  const UINT flags = (item.flags & 0xFFFF) | MF_HILITE;
  const UINT key = item.popup ? static_cast<UINT>(index) : item.id;
  ::SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(key), static_cast<WORD>(flags)),
                reinterpret_cast<LPARAM>(menu));
}

// Hands a popup opened from a menu bar over to a neighbour on the bar: the
// pointer moving onto another item, or Left and Right at the popup's top level.
class BarHandOver : public QObject {
 public:
  BarHandOver(QMenu* menu, ui::menu::BarSwitch* bar) : m_menu(menu), m_bar(bar) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_menu || m_bar->items.empty()) return false;
    const int count = static_cast<int>(m_bar->items.size());
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      for (int i = 0; i < count; ++i) {
        const RECT& r = m_bar->items[static_cast<size_t>(i)];
        if (i != m_bar->current && at.x() >= r.left && at.x() < r.right && at.y() >= r.top && at.y() < r.bottom) {
          return SwitchTo(i);
        }
      }
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Left) return SwitchTo((m_bar->current + count - 1) % count);
      // Right opens a highlighted submenu; elsewhere it moves along the bar.
      const QAction* active = m_menu->activeAction();
      if (key == Qt::Key_Right && !(active && active->menu())) return SwitchTo((m_bar->current + 1) % count);
    }
    return false;
  }

 private:
  bool SwitchTo(int item) {
    m_bar->switchTo = item;
    m_menu->close();
    return true;
  }
  QMenu* m_menu;
  ui::menu::BarSwitch* m_bar;
};

void FillToolkitMenu(QMenu* target, HMENU menu, HWND owner, const std::map<std::pair<HMENU, size_t>, QImage>& images,
                     int depth) {
  const ui::menu::Menu* m = ui::menu::Find(menu);
  if (!m || depth > 32) return;
  // Each item makes one action, so an action's place is its item's position.
  QObject::connect(target, &QMenu::hovered, target, [target, menu, owner](QAction* action) {
    const qsizetype index = target->actions().indexOf(action);
    if (index >= 0) SelectItem(owner, menu, static_cast<size_t>(index));
  });
  QActionGroup* radios = nullptr;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const ui::menu::Item& item = m->items[i];
    const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
    if (item.flags & MF_SEPARATOR) {
      target->addSeparator();
    } else if (item.popup) {
      QMenu* sub = target->addMenu(ui::ToQt(item.text));
      sub->setEnabled(enabled);
      FillToolkitMenu(sub, item.popup, owner, images, depth + 1);
      // The owner updates (or refills) a submenu as it opens, so it is built again then.
      const HMENU popup = item.popup;
      const auto index = static_cast<WORD>(i);
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, owner, index, &images, depth]() {
        if (!IsWindow(owner) || !ui::menu::Find(popup)) return;
        ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
        QObject::disconnect(sub, &QMenu::hovered, nullptr, nullptr);
        sub->clear();
        FillToolkitMenu(sub, popup, owner, images, depth + 1);
      });
    } else if (item.flags & MF_OWNERDRAW) {
      auto* action = new QWidgetAction(target);
      auto* label = new QLabel;
      auto it = images.find({menu, i});
      if (it != images.end() && !it->second.isNull()) label->setPixmap(QPixmap::fromImage(it->second));
      action->setDefaultWidget(label);
      action->setData(item.id);
      action->setEnabled(enabled);
      target->addAction(action);
    } else {
      QAction* action = target->addAction(ui::ToQt(item.text));
      action->setData(item.id);
      action->setEnabled(enabled);
      if (item.flags & MFT_RADIOCHECK) {
        // Radio items show a round mark, as members of an exclusive group.
        if (!radios) radios = new QActionGroup(target);
        action->setActionGroup(radios);
        action->setCheckable(true);
        action->setChecked((item.flags & MF_CHECKED) != 0);
      } else if (item.flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
    if (!(item.flags & MFT_RADIOCHECK)) radios = nullptr;
  }
}

UINT RunToolkitMenu(HMENU menu, UINT flags, HWND owner, int x, int y,
                    const std::map<std::pair<HMENU, size_t>, QImage>& images, ui::menu::BarSwitch* bar) {
  QWidget* parent = nullptr;
  if (ui::WndRecord* r = ui::Find(owner)) parent = r->widget;
  QMenu popup(parent);
  FillToolkitMenu(&popup, menu, owner, images, 0);
  BarHandOver handOver(&popup, bar);
  if (bar) popup.installEventFilter(&handOver);
  // The point is a corner, an edge's middle or the centre, as flags say.
  const QSize size = popup.sizeHint();
  if (flags & TPM_RIGHTALIGN) {
    x -= size.width();
  } else if (flags & TPM_CENTERALIGN) {
    x -= size.width() / 2;
  }
  if (flags & TPM_BOTTOMALIGN) {
    y -= size.height();
  } else if (flags & TPM_VCENTERALIGN) {
    y -= size.height() / 2;
  }
  QAction* chosen = popup.exec(QPoint(x, y));
  return chosen ? chosen->data().toUInt() : 0;
}

// Only an enabled command of the menu can be chosen.
bool IsChoosable(HMENU menu, UINT id) {
  if (id == 0) return false;
  const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

}  // namespace

namespace ui::menu {

UINT RunPopup(HMENU menu, UINT flags, int x, int y, HWND owner, UINT index, BarSwitch* bar) {
  if (!Find(menu) || !IsWindow(owner)) return 0;
  ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(index), FALSE));
  UiTestDriver::Answer answer;
  const bool scripted = UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::PopupMenu, &answer);
  // Popups open on the way to a choice; a script sees them all opened.
  if (scripted) {
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      if (HMENU sub = ::GetSubMenu(menu, i)) InitPopups(sub, owner, static_cast<UINT>(i), 1);
    }
  }
  std::map<std::pair<HMENU, size_t>, QImage> images;
  if (IsWindow(owner)) DrawOwnerItems(menu, owner, 0, &images);
  UINT chosen = 0;
  if (!Find(menu) || !IsWindow(owner)) {
    chosen = 0;
  } else if (scripted) {
    chosen = answer ? static_cast<UINT>(answer(owner, ItemTexts(menu))) : 0;
    // A scripted choice is highlighted on its way, as the pointer would.
    Menu* holder = nullptr;
    size_t at = 0;
    HMENU holderMenu = nullptr;
    if (chosen && Locate(menu, chosen, MF_BYCOMMAND, &holder, &at, &holderMenu)) SelectItem(owner, holderMenu, at);
  } else if (!PromptsUnattended()) {
    chosen = RunToolkitMenu(menu, flags, owner, x, y, images, bar);
  }
  return IsChoosable(menu, chosen) ? chosen : 0;
}

}  // namespace ui::menu

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!ui::menu::Find(menu) || !IsWindow(owner)) return FALSE;
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) ::SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
  const UINT chosen = ui::menu::RunPopup(menu, flags, x, y, owner, 0, nullptr);
  if (notify && IsWindow(owner)) ::SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (notify && IsWindow(owner)) ::SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && notify && IsWindow(owner)) ::PostMessage(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}
