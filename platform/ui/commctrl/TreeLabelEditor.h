// The edit box a tree view opens over an item's label (private to the layer).
#pragma once

#include <functional>
#include <memory>

#include "platform/base/CString.h"
#include "platform/ui/UiTypes.h"

class CEdit;

namespace ui::commctrl {

class TreeLabelEditor {
 public:
  // Made hidden, so that the tree's parent can adjust it before Show.
  // Enter ends the edit, Escape cancels it, and losing the focus ends it
  // too; onEnd runs at most once.
  static std::unique_ptr<TreeLabelEditor> Open(HWND tree, const RECT& rect, const CString& text, HFONT font,
                                               std::function<void(bool cancel)> onEnd);
  void Show();
  ~TreeLabelEditor();
  TreeLabelEditor(const TreeLabelEditor&) = delete;
  TreeLabelEditor& operator=(const TreeLabelEditor&) = delete;

  HWND Window() const;
  CString Text() const;
  // Hides the box and lets it go once its own messages have returned:
  // the tree gets ReapMessage posted and answers it with Reap.
  static void Retire(HWND tree, std::unique_ptr<TreeLabelEditor> editor);
  static UINT ReapMessage();
  static void Reap();

 private:
  TreeLabelEditor() = default;
  std::unique_ptr<CEdit> m_edit;
};

}  // namespace ui::commctrl
