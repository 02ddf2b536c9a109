// Format Map: the map style of the document, main and sub branches, edited
// on a copy and handed on by Apply and OK; and the program's named styles
// (themes), which Save As and Delete change at once.
#pragma once

#include <functional>

#include "app/controls/CFontCombo.h"
#include "app/controls/CItemDialog.h"
#include "core/CMapStyle.h"
#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"

class CDlgControl;

// The level the dialog shows, 0 main branches, 1 sub branches: it outlives
// the dialog, which reopens on the level last chosen.
extern int g_FormatMapLevel;

class CFormatMapDialog : public CItemDialog {
 public:
  static constexpr UINT IDD = 302;
  static constexpr int kLabelCount = 17;
  static constexpr int kControlCount = 39;
  static constexpr int kSizeCount = 17;
  // What Apply and OK hand the edited style to, with the two switches:
  // selection only, all pages.
  using ApplyFunction = std::function<void(CMapStyle* style, int selectionOnly, int allPages)>;

  explicit CFormatMapDialog(const CMapStyle& style);
  ~CFormatMapDialog() override;
  CFormatMapDialog(const CFormatMapDialog&) = delete;
  CFormatMapDialog& operator=(const CFormatMapDialog&) = delete;

  // Empty while the settings shown are custom.
  CString m_ThemeName;
  CMapStyle m_CustomStyle;
  int m_SavedLabelMarks[2 * kLabelCount] = {};
  CFontCombo m_FontCombo;
  int m_LabelMarks[2 * kLabelCount] = {};
  int m_Modified = 0;
  const COLORREF* m_pPalette = nullptr;
  // Entries of m_pPalette there are; a colour index beyond them shows no
  // swatch.
  int m_PaletteSize = 0;
  const BYTE* m_pPatterns = nullptr;
  BYTE m_PatternCount = 0;
  CMapStyle m_EditStyle;
  ApplyFunction m_Apply;
  // The drawing's current style: it takes the name of a theme saved with
  // its values. May be null.
  CMapStyle* m_pCurrentStyle = nullptr;

  // The pattern number of a pattern-list entry and back (-1: no entry).
  int PatternOfEntry(int entry) const;
  int EntryOfPattern(int pattern) const;
  // The width code of a width-list entry and back (-1: no entry).
  static int WidthOfEntry(int entry);
  static int EntryOfWidth(int width);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  void OnThemeChange();
  void OnLevelChange();
  void OnLineStyle();
  void OnLineWidth();
  void OnLineColor();
  void OnFillFore();
  void OnFillBack();
  void OnFillPattern();
  void OnFontChange();
  void OnSizeSelection();
  void OnSizeEdit();
  void OnSizeKillFocus();
  void OnAlignment();
  void OnTextFore();
  void OnTextBack();
  void OnTransparent();
  void OnBold() { OnStyleBox(0); }
  void OnItalic() { OnStyleBox(1); }
  void OnUnderline() { OnStyleBox(2); }
  void OnStrikeout() { OnStyleBox(3); }
  void OnShape();
  void OnApply();
  void OnSaveAs();
  void OnDelete();
  void OnHelpButton();
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  struct Level;
  Level CurrentLevel();
  CDlgControl* Control(int id) const;
  void DeleteControls();
  void FillLists();
  void ShowStyle();
  void Relabel();
  void FillShapeList();
  void SelectSize(int size);
  void UpdateDeleteButton();
  CString ThemeBoxText() const;
  // The theme check of a first change on a level.
  void CheckTheme();
  // Marks a label of the current level once, checking the theme then.
  void MarkLabel(int label);
  // After a store that changed the value: the label, the changed mark and
  // m_Modified.
  template <class Entry>
  void ValueChanged(Entry& entry, int label);
  void ClearAllMarks();
  bool ChooseColor(int current, int& chosen);
  void OnColor(CStyleValue& entry, int label, int button);
  void OnStyleBox(int style);
  // The size text as points; 0 with nothing to say (an empty text), -1
  // after telling the user it is no size when tell is set.
  int ParseSize(const CString& text, bool tell);
  // Validates the size box as the user leaves it; false when refused.
  bool CommitSizeText();
  void PresetFill(int shape);

  CDlgControl* m_controls[kControlCount] = {};
  bool m_initialised = false;
};
