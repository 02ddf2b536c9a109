// The outline's text-format commands: the font boxes, larger and smaller
// font, bold, italic and underline, text colour and background, the
// alignments and Format Text. The view forwards their command ids; each
// works on the open edit of its editor or on the selected topics.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CCmdUI;
class COutlineTextEditor;
class IOutlineEditorHost;

class COutlineFormatCommands {
 public:
  static constexpr UINT kIncreaseFontSize = 1173;
  static constexpr UINT kDecreaseFontSize = 1174;
  static constexpr UINT kBold = 1176;
  static constexpr UINT kItalic = 1177;
  static constexpr UINT kUnderline = 1178;
  static constexpr UINT kAlignLeft = 1179;
  static constexpr UINT kAlignCenter = 1180;
  static constexpr UINT kAlignRight = 1181;
  static constexpr UINT kFontNameBox = 1187;
  static constexpr UINT kFontSizeBox = 1188;
  static constexpr UINT kSelectTextColor = 1199;
  static constexpr UINT kSelectTextBackground = 1250;
  static constexpr UINT kTransparentBackground = 1251;
  static constexpr UINT kFormatText = 32926;
  static constexpr UINT kMoreTextColors = 32992;
  static constexpr UINT kMoreTextBackgroundColors = 32993;

  COutlineFormatCommands(IOutlineEditorHost* view, COutlineTextEditor* editor) : m_pView(view), m_pEditor(editor) {}

  // Runs the command of id (wParam as the command message carried it, the
  // palette index in its high word for 1199 and 1250); FALSE for an id
  // that is not a text-format command.
  BOOL OnCommand(UINT id, WPARAM wParam);
  // The box notifications: kill focus (CBN_KILLFOCUS) applies the box,
  // an item chosen in the list (CBN_SELENDOK) moves the focus away so that
  // the box applies.
  BOOL OnBoxNotify(UINT id, UINT code);
  // The update of id's command; FALSE for an id it does not handle.
  BOOL OnUpdate(CCmdUI* ui);

  void OnIncreaseFontSize();
  void OnDecreaseFontSize();
  void OnFontSizeChange();
  void OnFontNameChange();
  void OnFontSizeSelected();
  void OnFontNameSelected();
  void OnBold();
  void OnItalic();
  void OnUnderline();
  void OnUpdateBold(CCmdUI* ui);
  void OnUpdateItalic(CCmdUI* ui);
  void OnUpdateUnderline(CCmdUI* ui);
  void SetTextColor(int index);
  void SetTextBackground(int index);
  void OnMoreTextColors();
  void OnMoreTextBackgroundColors();
  void OnTransparentBackground();
  void OnAlignLeft();
  void OnAlignCenter();
  void OnAlignRight();
  void OnFormatText();
  void OnUpdateFormatText(CCmdUI* ui);

  // The size a font-size box text asks for in whole points: its leading
  // number, converted from the measurement unit that follows it when that
  // is not points; 0 when the text starts with no number.
  static int ParseFontSize(const CString& text);

 private:
  // The palette index chosen in the colour dialog, preselected (-1 none);
  // -1 when cancelled.
  int ChoosePaletteIndex(int preselected);

  IOutlineEditorHost* m_pView;
  COutlineTextEditor* m_pEditor;
};
