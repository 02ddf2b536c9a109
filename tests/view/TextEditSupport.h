// What the in-place editing tests share: shapes whose text box has the size
// of the shape, as a drawn shape's text has; rich text fed to the editor
// control and its formats read back; and a painted map window whose
// drawing knows a Western and a Japanese font, its editor ended after each
// test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "objects/shape/CTextBlock.h"
#include "tests/view/SelectionServicesSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace text_edit_support {

// The text box of block w by h, centred on its shape's local centre and
// turned by angle (radians) about it.
inline void SizeTextBox(CTextBlock* block, double w, double h, double angle = 0.0) {
  block->TextWidth.SetDouble(w);
  block->TextHeight.SetDouble(h);
  block->TextPinX.SetDouble(w / 2);
  block->TextPinY.SetDouble(h / 2);
  block->TextOriginX.SetDouble(w / 2);
  block->TextOriginY.SetDouble(h / 2);
  block->TextAngle.SetDouble(angle);
  block->EvaluateTransform();
}

// Makes fonts, in their order, the whole font table of drawing.
inline void SetFontTable(CDrawing& drawing, std::initializer_list<CFontEntry> fonts) {
  CFontTable& table = drawing.GetFontTable();
  table.RemoveAll();
  for (const CFontEntry& font : fonts) table.Add(font);
}

inline CTextBlock* Block(CMapObject* shape) { return dynamic_cast<CTextBlock*>(shape->GetTextBlock(0)); }

// Streams rtf into editor as the text it holds.
inline void LoadRtf(CRichEditEx* editor, std::string rtf) {
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&rtf);
  stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* given) -> DWORD {
    auto* left = reinterpret_cast<std::string*>(cookie);
    *given = static_cast<LONG>(std::min<std::size_t>(left->size(), static_cast<std::size_t>(count)));
    std::memcpy(buffer, left->data(), static_cast<std::size_t>(*given));
    left->erase(0, static_cast<std::size_t>(*given));
    return 0;
  };
  editor->StreamIn(SF_RTF, stream);
}

// The character format editor reports for the range start..end, which it
// leaves selected.
inline CHARFORMAT FormatAt(CRichEditEx* editor, long start, long end) {
  editor->SetSel(start, end);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  editor->GetSelectionCharFormat(format);
  return format;
}

// The drawing's fonts are Arial (0) and MS Gothic in Shift-JIS (1).
class TextEditFixture : public services_support::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    SetFontTable(m_document->m_Drawing, {CFontEntry("Arial", 0, 0), CFontEntry("MS Gothic", SHIFTJIS_CHARSET, 0)});
    m_editor = m_view->m_pTextEditor;
  }
  void TearDown() override {
    m_view->EndTextEdit(FALSE, FALSE);
    ServicesFixture::TearDown();
  }

  // Starts editing shape's text with the caret at caret.
  bool EditAt(CShapeObject* shape, long caret) {
    const CPoint range(caret, caret);
    return m_view->BeginTextEdit(shape, &range, 0, 0) != 0;
  }
  CHARFORMAT FormatAt(long start, long end) { return text_edit_support::FormatAt(m_editor, start, end); }
  HWND Editor() { return m_editor->GetSafeHwnd(); }

  CRichEditEx* m_editor = nullptr;
};

}  // namespace text_edit_support
