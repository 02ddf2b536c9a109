/*
 * Edits a copy of a map style, m_EditStyle, on a main and a sub level, and keeps the list of named
 * themes beside it. g_FormatMapLevel decides which entries CurrentLevel gives the handlers. An
 * edit is stored first and marked afterwards, and the first mark on a label makes CheckTheme
 * compare the style with the theme shown. An empty m_ThemeName means that the style is a custom
 * one, which OnThemeChange saves before loading a theme and restores later. OnApply commits the
 * size text, passes the style to the m_Apply callback and only then clears the change flags.
 */
#include "dialogs/CFormatMapDialog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "app/controls/CDlgControl.h"
#include "app/controls/OwnerDrawPainters.h"
#include "app/controls/PlexarApplication.h"
#include "core/CGdiOutputDevice.h"
#include "dialogs/CFontPage.h"
#include "dialogs/CSaveThemeDialog.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "mapstructure/CFormatMap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

// 0 is the main level, 1 the sub level. It outlives the dialog, so the next one opens on the same
// level, and it scales the index into m_LabelMarks, so no other value may reach the handlers.
int g_FormatMapLevel = 0;

namespace {

// OnSizeSelection uses the list entry as an index into this table, so the box has to keep these
// sizes in this order.
constexpr int kFormatMapSizes[CFormatMapDialog::kSizeCount] = {6,  8,  9,  10, 11, 12, 14, 16, 18,
                                                              20, 22, 24, 26, 28, 36, 48, 72};
// The position is the value stored as the line style and the entry given to the painter; moving a
// name changes what existing styles mean.
constexpr const char* kLineStyleNames[] = {"PS_SOLID", "PS_DASH", "PS_DASHDOT", "PS_DASHDOTDOT", "PS_NULL", "PS_DOT",
                                           "USER1",    "USER2",   "USER3",      "USER4",         "USER5",   "USER6",
                                           "USER7",    "USER8",   "USER9",      "USER10",        "USER11"};
constexpr int kWidthEntries = 8;

// The labels by mark index.
constexpr int kLabelIds[CFormatMapDialog::kLabelCount] = {
    IDC_FMAP_LINE_STYLE_LABEL, IDC_FMAP_LINE_WIDTH_LABEL, IDC_FMAP_LINE_COLOR_LABEL,   IDC_FMAP_FILL_FORE_LABEL,
    IDC_FMAP_FILL_BACK_LABEL,  IDC_FMAP_FILL_PATTERN_LABEL, IDC_FMAP_FONT_LABEL,       IDC_FMAP_SIZE_LABEL,
    IDC_FMAP_ALIGNMENT_LABEL,  IDC_FMAP_TEXT_FORE_LABEL,  IDC_FMAP_TEXT_BACK_LABEL,    IDC_FMAP_SHAPE_LABEL,
    IDC_FMAP_TRANSPARENT,      IDC_FMAP_BOLD,             IDC_FMAP_ITALIC,             IDC_FMAP_UNDERLINE,
    IDC_FMAP_STRIKEOUT};
// Positions in kLabelIds. Italic, underline and strikeout have no name of their own: OnStyleBox
// reaches them as kLabelBold + style, so underline is 13 + 2 = 15.
enum FormatMapLabel {
  kLabelLineStyle, kLabelLineWidth, kLabelLineColor, kLabelFillFore, kLabelFillBack, kLabelFillPattern,
  kLabelFont, kLabelSize, kLabelAlignment, kLabelTextFore, kLabelTextBack, kLabelShape, kLabelTransparent,
  kLabelBold,
};
// The same order as Level::styles and as the last four entries of kLabelIds.
constexpr int kStyleBoxIds[4] = {IDC_FMAP_BOLD, IDC_FMAP_ITALIC, IDC_FMAP_UNDERLINE, IDC_FMAP_STRIKEOUT};

struct FormatMapControl {
  int id;
  int kind;
};
// Control() finds a control only if it is listed here, and several handlers use its result without
// a null test, so a control they need must not be dropped from the table.
constexpr FormatMapControl kFormatMapControls[CFormatMapDialog::kControlCount] = {
    {IDC_FMAP_THEME, CDlgControl::kComboBox},         {IDC_FMAP_SAVE_AS, CDlgControl::kButton},
    {IDC_FMAP_DELETE, CDlgControl::kButton},          {IDC_FMAP_LEVEL, CDlgControl::kComboBox},
    {IDC_FMAP_LINE_STYLE, CDlgControl::kComboBox},    {IDC_FMAP_LINE_WIDTH, CDlgControl::kComboBox},
    {IDC_FMAP_LINE_COLOR, CDlgControl::kOwnerDrawButton}, {IDC_FMAP_FILL_FORE, CDlgControl::kOwnerDrawButton},
    {IDC_FMAP_FILL_BACK, CDlgControl::kOwnerDrawButton}, {IDC_FMAP_FILL_PATTERN, CDlgControl::kComboBox},
    {IDC_FMAP_SIZE, CDlgControl::kComboBox},          {IDC_FMAP_ALIGNMENT, CDlgControl::kComboBox},
    {IDC_FMAP_TEXT_FORE, CDlgControl::kOwnerDrawButton}, {IDC_FMAP_TEXT_BACK, CDlgControl::kOwnerDrawButton},
    {IDC_FMAP_TRANSPARENT, CDlgControl::kButton},     {IDC_FMAP_BOLD, CDlgControl::kButton},
    {IDC_FMAP_ITALIC, CDlgControl::kButton},          {IDC_FMAP_UNDERLINE, CDlgControl::kButton},
    {IDC_FMAP_STRIKEOUT, CDlgControl::kButton},       {IDC_FMAP_SHAPE, CDlgControl::kComboBox},
    {IDC_FMAP_SELECTION_ONLY, CDlgControl::kButton},  {IDC_FMAP_ALL_PAGES, CDlgControl::kButton},
    {IDC_FMAP_APPLY, CDlgControl::kButton},           {IDOK, CDlgControl::kButton},
    {IDCANCEL, CDlgControl::kButton},                 {57670, CDlgControl::kButton},
    {IDC_FMAP_LINE_STYLE_LABEL, CDlgControl::kStatic}, {IDC_FMAP_LINE_WIDTH_LABEL, CDlgControl::kStatic},
    {IDC_FMAP_LINE_COLOR_LABEL, CDlgControl::kStatic}, {IDC_FMAP_FILL_FORE_LABEL, CDlgControl::kStatic},
    {IDC_FMAP_FILL_BACK_LABEL, CDlgControl::kStatic}, {IDC_FMAP_FILL_PATTERN_LABEL, CDlgControl::kStatic},
    {IDC_FMAP_FONT_LABEL, CDlgControl::kStatic},      {IDC_FMAP_SIZE_LABEL, CDlgControl::kStatic},
    {IDC_FMAP_ALIGNMENT_LABEL, CDlgControl::kStatic}, {IDC_FMAP_TEXT_FORE_LABEL, CDlgControl::kStatic},
    {IDC_FMAP_TEXT_BACK_LABEL, CDlgControl::kStatic}, {IDC_FMAP_SHAPE_LABEL, CDlgControl::kStatic},
    // The font box is read through m_FontCombo; its accessor marks it.
    {IDC_FMAP_FONT, CDlgControl::kComboBox}};

// The main branches' shapes that bring their fill: foreground, background,
// pattern.
struct FillPreset {
  int shape, fore, back, pattern;
};
// Picking shape entry 6 on the main level, for example, sets foreground 7, background 15 and
// pattern 52.
constexpr FillPreset kFillPresets[] = {{6, 7, 15, 52}, {7, 5, 15, 52}, {8, 1, 2, 52}, {9, 5, 4, 52}, {10, 2, 1, 52}};

// Keeps empty pieces: an empty text gives one empty line, and a newline at the end adds an empty
// last line, which would become a list entry.
std::vector<CString> SplitLines(const CString& text) {
  std::vector<CString> lines;
  int start = 0;
  for (;;) {
    const int end = text.Find('\n', start);
    if (end < 0) {
      lines.push_back(text.Mid(start));
      return lines;
    }
    lines.push_back(text.Mid(start, end - start));
    start = end + 1;
  }
}

// The high bit says the key is down; the low bit, the toggle state, is masked out.
bool FormatMapKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// The entries of one level of the style.
struct CFormatMapDialog::Level {
  CStyleValue* lineStyle;
  CStyleValue* lineWidth;
  CStyleValue* lineColor;
  CStyleValue* styles[4];
  CStyleValue* lastReserved;
  CStyleValue* alignment;
  CStringProperty* fontName;
  CStyleByteValue* codePage;
  CStyleValue* fontSize;
  CStyleValue* textFore;
  CStyleValue* textBack;
  CStyleValue* transparent;
  CStyleValue* shape;
};

// The pointers lead into m_EditStyle itself, so storing through them edits the style. The braces
// fill Level by position, so both lists must follow its member order. Fill entries are absent
// because only the main level has them; the fill handlers use the topic_fill members directly.
CFormatMapDialog::Level CFormatMapDialog::CurrentLevel() {
  CMapStyle& s = m_EditStyle;
  if (g_FormatMapLevel == 1)
    return {&s.sub_line_style, &s.sub_line_width, &s.sub_line_color,
            {&s.sub_bold, &s.sub_italic, &s.sub_underline, &s.sub_strikeout},
            &s.sub_reserved[4], &s.sub_alignment, &s.sub_font_name, &s.sub_code_page, &s.sub_font_size,
            &s.sub_text_fore, &s.sub_text_back, &s.sub_text_transparent, &s.sub_shape};
  return {&s.topic_line_style, &s.topic_line_width, &s.topic_line_color,
          {&s.topic_bold, &s.topic_italic, &s.topic_underline, &s.topic_strikeout},
          &s.topic_reserved[4], &s.topic_alignment, &s.topic_font_name, &s.topic_code_page, &s.topic_font_size,
          &s.topic_text_fore, &s.topic_text_back, &s.topic_text_transparent, &s.topic_shape};
}

BEGIN_MESSAGE_MAP(CFormatMapDialog, CItemDialog)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_THEME, OnThemeChange)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_LEVEL, OnLevelChange)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_LINE_STYLE, OnLineStyle)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_LINE_WIDTH, OnLineWidth)
ON_CONTROL(BN_CLICKED, IDC_FMAP_LINE_COLOR, OnLineColor)
ON_CONTROL(BN_CLICKED, IDC_FMAP_FILL_FORE, OnFillFore)
ON_CONTROL(BN_CLICKED, IDC_FMAP_FILL_BACK, OnFillBack)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_FILL_PATTERN, OnFillPattern)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_FONT, OnFontChange)
ON_CONTROL(CBN_SELENDOK, IDC_FMAP_FONT, OnFontChange)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_SIZE, OnSizeSelection)
ON_CONTROL(CBN_EDITCHANGE, IDC_FMAP_SIZE, OnSizeEdit)
ON_CONTROL(CBN_KILLFOCUS, IDC_FMAP_SIZE, OnSizeKillFocus)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_ALIGNMENT, OnAlignment)
ON_CONTROL(BN_CLICKED, IDC_FMAP_TEXT_FORE, OnTextFore)
ON_CONTROL(BN_CLICKED, IDC_FMAP_TEXT_BACK, OnTextBack)
ON_CONTROL(BN_CLICKED, IDC_FMAP_TRANSPARENT, OnTransparent)
ON_CONTROL(BN_CLICKED, IDC_FMAP_BOLD, OnBold)
ON_CONTROL(BN_CLICKED, IDC_FMAP_ITALIC, OnItalic)
ON_CONTROL(BN_CLICKED, IDC_FMAP_UNDERLINE, OnUnderline)
ON_CONTROL(BN_CLICKED, IDC_FMAP_STRIKEOUT, OnStrikeout)
ON_CONTROL(CBN_SELCHANGE, IDC_FMAP_SHAPE, OnShape)
ON_COMMAND(IDC_FMAP_APPLY, OnApply)
ON_COMMAND(IDC_FMAP_SAVE_AS, OnSaveAs)
ON_COMMAND(IDC_FMAP_DELETE, OnDelete)
ON_COMMAND(ID_HELP, OnHelpButton)
ON_MESSAGE(WM_HELP, OnHelpInfo)
ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFormatMapDialog::CFormatMapDialog(const CMapStyle& style) : CItemDialog(IDD, nullptr), m_EditStyle(style) {
  m_CustomStyle.SetDefaults();
  m_CustomStyle.m_Name.Empty();
}

CFormatMapDialog::~CFormatMapDialog() { DeleteControls(); }

// Runs from OnDestroy, from the destructor and after a failed start. Nulling each pointer makes
// the repeat harmless and lets Control() answer null afterwards.
void CFormatMapDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

CDlgControl* CFormatMapDialog::Control(int id) const {
  for (CDlgControl* control : m_controls)
    if (control != nullptr && control->m_id == id) return control;
  return nullptr;
}

// The list runs through none, solid and the built-in patterns, then the gradients. With 37
// patterns, entries 0 to 38 are their own codes, and entry 39 gives 39 - 37 + 48 = 50, the first
// gradient.
int CFormatMapDialog::PatternOfEntry(int entry) const {
  if (entry < 0) return -1;
  return entry < m_PatternCount + 2 ? entry : entry - m_PatternCount + 48;
}

// Takes a gradient back to its entry: with 37 patterns, 52 gives 52 + 37 - 48 = 41. A negative
// pattern gives -1, no selection.
int CFormatMapDialog::EntryOfPattern(int pattern) const {
  if (pattern < 0) return -1;
  const int entry = pattern < m_PatternCount + 2 ? pattern : pattern + m_PatternCount - 48;
  // Codes between the table's patterns and the gradients name no entry.
  return entry >= m_PatternCount + 2 && pattern < 48 ? -1 : entry;
}

// Entry 0 is width 1, the others are multiples of four: entry 3 gives 12, entry 7 gives 28.
int CFormatMapDialog::WidthOfEntry(int entry) {
  if (entry < 0 || entry >= kWidthEntries) return -1;
  return entry == 0 ? 1 : 4 * entry;
}

// A width the list does not offer, such as 6, gives -1, so the box shows no selection while the
// style keeps its value.
int CFormatMapDialog::EntryOfWidth(int width) {
  if (width == 1) return 0;
  if (width >= 4 && width <= 28 && width % 4 == 0) return width / 4;
  return -1;
}

void CFormatMapDialog::DoDataExchange(CDataExchange* dx) {
  CItemDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_FMAP_FONT, m_FontCombo);
}

BOOL CFormatMapDialog::OnInitDialog() {
  CItemDialog::OnInitDialog();
  try {
    int made = 0;
    for (const FormatMapControl& spec : kFormatMapControls) {
      // The pointer owns the control until Attach has succeeded. If Attach throws, this control is
      // freed here and DeleteControls drops those already stored, so a failure leaves the whole
      // array null.
      auto control = std::make_unique<CDlgControl>(spec.id, spec.kind, this);
      control->Attach();
      m_controls[made++] = control.release();
    }
  } catch (const std::bad_alloc&) {
    DeleteControls();
  } catch (const CException&) {
    DeleteControls();
  }
  // One null test is enough, because the array is either filled completely or emptied by
  // DeleteControls.
  if (m_controls[0] == nullptr) {
    ShowOutOfMemoryMessage();
    EndDialog(IDCANCEL);
    return TRUE;
  }
  Control(IDC_FMAP_SELECTION_ONLY)->SetValue(BST_UNCHECKED);
  Control(IDC_FMAP_ALL_PAGES)->SetValue(BST_UNCHECKED);
  if (g_FormatMapLevel != 1) g_FormatMapLevel = 0;
  // The lists must be filled before ShowStyle, which selects entries in them.
  FillLists();
  ShowStyle();

  CFormatMap& themes = GetFormatMap();
  const CString defaultName = LoadText(IDS_MAP_STYLE_DEFAULT);
  // The default theme has to exist, since OnDelete falls back to it by name.
  if (themes.FindByName(defaultName) == nullptr) {
    CMapStyle defaults;
    defaults.SetDefaults();
    defaults.m_Name = defaultName;
    themes.SetStyle(defaults);
  }
  CDlgControl* box = Control(IDC_FMAP_THEME);
  for (int i = 0; i < themes.GetCount(); ++i) box->AddString(themes.GetName(i));
  const CMapStyle* named = m_EditStyle.m_Name.IsEmpty() ? nullptr : themes.FindByName(m_EditStyle.m_Name);
  // A style without a name, with an unknown name or with values that differ from the theme of that
  // name counts as custom. The custom entry then sits at position 0 and m_ThemeName is empty;
  // OnSaveAs and OnDelete rely on this pairing.
  if (named == nullptr || *named != m_EditStyle) {
    box->InsertString(LoadText(IDS_FMAP_CUSTOM), 0);
    box->SetValue(0);
    m_CustomStyle.CopyFrom(m_EditStyle);
    m_ThemeName.Empty();
  } else {
    box->SelectString(m_EditStyle.m_Name);
    m_ThemeName = m_EditStyle.m_Name;
  }
  m_CustomStyle.m_Name.Empty();
  themes.m_CurrentIndex = m_ThemeName.IsEmpty() ? -1 : themes.IndexOf(m_ThemeName);
  UpdateDeleteButton();
  // A style that arrives with changes can be applied without a further edit.
  m_Modified = m_EditStyle.HasChanges() ? 1 : 0;
  // Set last: until then OnFontChange and the painting return at once, so filling the lists is not
  // taken for a choice of font.
  m_initialised = true;
  return TRUE;
}

void CFormatMapDialog::FillLists() {
  CDlgControl* level = Control(IDC_FMAP_LEVEL);
  level->AddString(LoadText(IDS_FMAP_MAIN_LEVEL));
  level->AddString(LoadText(IDS_FMAP_SUB_LEVEL));
  level->SetValue(g_FormatMapLevel);
  CDlgControl* lineStyles = Control(IDC_FMAP_LINE_STYLE);
  for (const char* name : kLineStyleNames) lineStyles->AddString(name);
  CDlgControl* widths = Control(IDC_FMAP_LINE_WIDTH);
  CString text;
  for (int i = 1; i <= kWidthEntries; ++i) {
    // The texts are not read back; painting and WidthOfEntry go by the entry number alone. The
    // third entry reads "6" but stands for width 8.
    text.Format("%d", 2 * i);
    widths->AddString(text);
  }
  CDlgControl* patterns = Control(IDC_FMAP_FILL_PATTERN);
  // The texts only create entries for the owner-drawn painter. The six extra ones are none, solid
  // and the four gradients, so 37 patterns make 43 entries.
  for (int i = 0; i < m_PatternCount + 6; ++i) patterns->AddString("Draw Item");

  CWinApp* app = AfxGetApp();
  HDC printer = app != nullptr ? app->CreatePrinterDC() : nullptr;
  if (printer == nullptr) {
    m_FontCombo.FillFontList(nullptr, DEFAULT_CHARSET);
  } else {
    CDC dc;
    dc.Attach(printer);
    m_FontCombo.FillFontList(&dc, DEFAULT_CHARSET);
    // The printer context was attached to dc for this fill only and is released here.
    dc.DeleteDC();
  }
  m_FontCombo.CreateSampleWnd();
  CDlgControl* sizes = Control(IDC_FMAP_SIZE);
  for (int size : kFormatMapSizes) {
    text.Format("%d", size);
    sizes->AddString(text);
  }
  // The alignments come as one text with a line for each; the line's position is the value stored.
  for (const CString& alignment : SplitLines(LoadText(IDS_FMAP_ALIGNMENTS)))
    Control(IDC_FMAP_ALIGNMENT)->AddString(alignment);
}

void CFormatMapDialog::SelectSize(int size) {
  CDlgControl* box = Control(IDC_FMAP_SIZE);
  int entry = -1;
  for (int i = 0; i < kSizeCount; ++i)
    if (kFormatMapSizes[i] == size) entry = i;
  // The selection goes first because it changes the edit text. A size outside the table, such as
  // 13, clears the selection and then shows as text; -1 leaves the box empty.
  SendDlgItemMessage(IDC_FMAP_SIZE, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  if (size != -1) {
    CString text;
    text.Format("%d", size);
    box->SetText(text);
  } else {
    box->SetText("");
  }
}

// Each level has its own shapes, from two texts joined by a newline. The position in the joined
// list is the stored shape, so the second text's entries count on from the first's.
void CFormatMapDialog::FillShapeList() {
  CDlgControl* shapes = Control(IDC_FMAP_SHAPE);
  shapes->ResetContent();
  const UINT first = g_FormatMapLevel == 1 ? IDS_FMAP_SUB_SHAPES : IDS_FMAP_MAIN_SHAPES;
  const UINT second = g_FormatMapLevel == 1 ? IDS_FMAP_SUB_SHAPES_MORE : IDS_FMAP_MAIN_SHAPES_MORE;
  for (const CString& name : SplitLines(LoadText(first) + "\n" + LoadText(second))) shapes->AddString(name);
}

void CFormatMapDialog::Relabel() {
  for (int i = 0; i < kLabelCount; ++i) {
    CDlgControl* label = Control(kLabelIds[i]);
    if (label == nullptr) continue;
    CString text;
    label->GetText(text);
    // Strips an earlier mark along with its blank, so that repeated calls do not pile up stars.
    text.TrimRight(" *");
    if (m_LabelMarks[g_FormatMapLevel * kLabelCount + i] != 0) text += " *";
    label->SetText(text);
  }
}

void CFormatMapDialog::ShowStyle() {
  const Level level = CurrentLevel();
  const BOOL mainLevel = g_FormatMapLevel == 0 ? TRUE : FALSE;
  // Only the main level has a fill. On the sub level the three controls are disabled but still
  // show the main level's values.
  for (int id : {IDC_FMAP_FILL_FORE, IDC_FMAP_FILL_BACK, IDC_FMAP_FILL_PATTERN}) EnableItem(id, mainLevel);
  Control(IDC_FMAP_FILL_PATTERN)->SetValue(EntryOfPattern(m_EditStyle.topic_fill_pattern.Get()));
  Control(IDC_FMAP_LINE_STYLE)->SetValue(level.lineStyle->Get());
  Control(IDC_FMAP_LINE_WIDTH)->SetValue(EntryOfWidth(level.lineWidth->Get()));
  Control(IDC_FMAP_ALIGNMENT)->SetValue(level.alignment->Get());
  for (int i = 0; i < 4; ++i) Control(kStyleBoxIds[i])->SetValue(level.styles[i]->Get() != 0 ? BST_CHECKED : BST_UNCHECKED);
  Control(IDC_FMAP_TRANSPARENT)->SetValue(level.transparent->Get() != 0 ? BST_CHECKED : BST_UNCHECKED);
  SelectSize(level.fontSize->Get());
  Relabel();
  // Refilling empties the list and its selection, so the shape can be selected only afterwards.
  FillShapeList();
  Control(IDC_FMAP_SHAPE)->SetValue(level.shape->Get());
  if (!level.fontName->Get().IsEmpty())
    m_FontCombo.SelectFont(level.fontName->Get(), level.codePage->Get());
  else
    m_FontCombo.SetCurSel(-1);
  // The colour buttons and the owner-drawn lists take their colours from the style while painting,
  // so they need a repaint to show it.
  Invalidate();
}

CString CFormatMapDialog::ThemeBoxText() const {
  CString text;
  if (HWND box = ::GetDlgItem(m_hWnd, IDC_FMAP_THEME)) text = AfxGetWindowText(box);
  return text;
}

void CFormatMapDialog::UpdateDeleteButton() {
  const int selected = static_cast<int>(SendDlgItemMessage(IDC_FMAP_THEME, CB_GETCURSEL, 0, 0));
  // Neither the default theme nor the custom entry can be deleted; the latter is recognised by an
  // empty m_ThemeName with entry 0 selected.
  const BOOL enable =
      ThemeBoxText() != LoadText(IDS_MAP_STYLE_DEFAULT) && (!m_ThemeName.IsEmpty() || selected != 0) ? TRUE : FALSE;
  EnableItem(IDC_FMAP_DELETE, enable);
}

// Takes the dialog from a named theme to the custom state once the edited style no longer matches.
// A box text that names no theme is compared with m_CustomStyle instead.
void CFormatMapDialog::CheckTheme() {
  const CMapStyle* theme = GetFormatMap().FindByName(ThemeBoxText());
  if (theme == nullptr) theme = &m_CustomStyle;
  if (!(*theme != m_EditStyle)) return;
  CDlgControl* box = Control(IDC_FMAP_THEME);
  const CString custom = LoadText(IDS_FMAP_CUSTOM);
  CString first;
  if (box->GetCount() > 0) box->GetComboItemText(0, first);
  // The custom entry may already be there from an earlier edit; the test keeps it from being
  // inserted twice.
  if (first != custom) box->InsertString(custom, 0);
  box->SetValue(0);
  box->SetValue(-1);
  EnableItem(IDC_FMAP_DELETE, FALSE);
  GetFormatMap().m_CurrentIndex = -1;
  // From here on OnThemeChange treats the style as custom and saves it before another theme
  // replaces it.
  m_ThemeName.Empty();
}

// Marks are kept per level, the sub level's starting at kLabelCount. An existing mark ends the
// call, so CheckTheme runs only for the first edit of a label; loading a theme clears the marks
// and so makes the next edit compare again.
void CFormatMapDialog::MarkLabel(int label) {
  int& mark = m_LabelMarks[g_FormatMapLevel * kLabelCount + label];
  if (mark != 0) return;
  if (CDlgControl* control = Control(kLabelIds[label])) control->MarkChanged();
  mark = 1;
  CheckTheme();
}

// Call it after the new value is stored: MarkLabel leads to CheckTheme, which compares the stored
// style with the theme.
template <class Entry>
void CFormatMapDialog::ValueChanged(Entry& entry, int label) {
  MarkLabel(label);
  entry.MarkChanged();
  m_Modified = 1;
}

namespace {

// Stores value by the entry's rule; true when the entry's value changed.
template <class Entry, class Value>
bool StoreFormatMapValue(Entry& entry, const Value& value) {
  // Read before Assign overwrites the value. An entry that was not set counts as changed even if
  // its value is equal, so choosing what is already shown still fixes it.
  const bool same = entry.IsSet() && entry.Get() == value;
  entry.Assign(value);
  return !same;
}

}  // namespace

void CFormatMapDialog::OnLineStyle() {
  const Level level = CurrentLevel();
  const int entry = Control(IDC_FMAP_LINE_STYLE)->GetValue();
  // A box without a selection gives a negative entry, which must not be stored as a style.
  if (entry >= 0 && StoreFormatMapValue(*level.lineStyle, entry)) ValueChanged(*level.lineStyle, kLabelLineStyle);
}

void CFormatMapDialog::OnLineWidth() {
  const Level level = CurrentLevel();
  const int width = WidthOfEntry(Control(IDC_FMAP_LINE_WIDTH)->GetValue());
  if (width >= 0 && StoreFormatMapValue(*level.lineWidth, width)) ValueChanged(*level.lineWidth, kLabelLineWidth);
}

void CFormatMapDialog::OnAlignment() {
  const Level level = CurrentLevel();
  const int entry = Control(IDC_FMAP_ALIGNMENT)->GetValue();
  if (entry >= 0 && StoreFormatMapValue(*level.alignment, entry)) ValueChanged(*level.alignment, kLabelAlignment);
}

void CFormatMapDialog::OnFillPattern() {
  const int pattern = PatternOfEntry(Control(IDC_FMAP_FILL_PATTERN)->GetValue());
  if (pattern >= 0 && StoreFormatMapValue(m_EditStyle.topic_fill_pattern, pattern))
    ValueChanged(m_EditStyle.topic_fill_pattern, kLabelFillPattern);
}

// Writes chosen only when the popup ends with OK. Without a palette the count is 0 and no colours
// are copied, and a palette larger than the grid is cut to its cells.
bool CFormatMapDialog::ChooseColor(int current, int& chosen) {
  auto popup = std::make_unique<CChooseColorDialog>(nullptr);
  CColorGrid* grid = popup->GetGrid();
  if (grid == nullptr) return false;
  const int count = m_pPalette != nullptr ? std::clamp(m_PaletteSize, 0, CColorGrid::kCellCount) : 0;
  std::copy(m_pPalette, m_pPalette + count, grid->m_Colors);
  grid->SetSelection(current);
  if (popup->DoModal() != IDOK) return false;
  chosen = grid->GetHotIndex();
  return true;
}

// Choosing the colour already set marks nothing. The button is repainted in either case, also
// after a cancel.
void CFormatMapDialog::OnColor(CStyleValue& entry, int label, int button) {
  int chosen = 0;
  if (ChooseColor(entry.Get(), chosen) && StoreFormatMapValue(entry, chosen)) ValueChanged(entry, label);
  if (CDlgControl* control = Control(button)) control->Invalidate();
}

void CFormatMapDialog::OnLineColor() {
  OnColor(*CurrentLevel().lineColor, kLabelLineColor, IDC_FMAP_LINE_COLOR);
}

void CFormatMapDialog::OnFillFore() {
  OnColor(m_EditStyle.topic_fill_fore, kLabelFillFore, IDC_FMAP_FILL_FORE);
  // The pattern entries are painted in the fill colours, so a new colour makes the list out of
  // date as well.
  Control(IDC_FMAP_FILL_PATTERN)->Invalidate();
}

void CFormatMapDialog::OnFillBack() {
  OnColor(m_EditStyle.topic_fill_back, kLabelFillBack, IDC_FMAP_FILL_BACK);
  Control(IDC_FMAP_FILL_PATTERN)->Invalidate();
}

void CFormatMapDialog::OnTextFore() { OnColor(*CurrentLevel().textFore, kLabelTextFore, IDC_FMAP_TEXT_FORE); }

void CFormatMapDialog::OnTextBack() {
  const Level level = CurrentLevel();
  int chosen = 0;
  if (ChooseColor(level.textBack->Get(), chosen) && StoreFormatMapValue(*level.textBack, chosen)) {
    // A background chosen is a background shown.
    if (StoreFormatMapValue(*level.transparent, 0)) level.transparent->MarkChanged();
    Control(IDC_FMAP_TRANSPARENT)->SetValue(BST_UNCHECKED);
    // Both entries are stored by now, so the comparison that marking sets off sees the finished
    // style and not a half-made one.
    MarkLabel(kLabelTransparent);
    ValueChanged(*level.textBack, kLabelTextBack);
  }
  Control(IDC_FMAP_TEXT_BACK)->Invalidate();
}

void CFormatMapDialog::OnTransparent() {
  const Level level = CurrentLevel();
  // Toggles the stored value and then sets the box from it, so the result does not depend on what
  // the click itself did to the box.
  const int value = level.transparent->Get() == 0 ? 1 : 0;
  StoreFormatMapValue(*level.transparent, value);
  Control(IDC_FMAP_TRANSPARENT)->SetValue(value != 0 ? BST_CHECKED : BST_UNCHECKED);
  ValueChanged(*level.transparent, kLabelTransparent);
}

void CFormatMapDialog::OnStyleBox(int style) {
  const Level level = CurrentLevel();
  CStyleValue& entry = *level.styles[style];
  const int value = entry.Get() == 0 ? 1 : 0;
  StoreFormatMapValue(entry, value);
  Control(kStyleBoxIds[style])->SetValue(value != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Switching a style on also resets the level's last reserved entry to 0 and flags it; switching
  // one off leaves that entry alone.
  if (value != 0) {
    level.lastReserved->Assign(0);
    level.lastReserved->MarkChanged();
  }
  ValueChanged(entry, kLabelBold + style);
}

// Two notifications lead here, and one choice may send both; the second finds face and charset
// unchanged and returns.
void CFormatMapDialog::OnFontChange() {
  if (!m_initialised) return;
  CString face;
  BYTE charSet = 0;
  if (m_FontCombo.GetCurFont(face, charSet) == 0) return;
  const Level level = CurrentLevel();
  const bool faceChanged = StoreFormatMapValue(*level.fontName, face);
  // Stored in a statement of its own, so the charset is written even when the face has already
  // changed; joining both calls with || would skip it.
  const bool setChanged = StoreFormatMapValue(*level.codePage, charSet);
  if (!faceChanged && !setChanged) return;
  MarkLabel(kLabelFont);
  m_Modified = 1;
}

// Gives the size in points, 0 for an empty text and -1 for one that is no positive size. "0.3"
// rounds to 0 and is refused with -1, not taken for empty. The message and the return of the focus
// happen only if tell is set.
int CFormatMapDialog::ParseSize(const CString& text, bool tell) {
  CString trimmed = text;
  trimmed.Trim();
  if (trimmed.IsEmpty()) return 0;
  int size = 0;
  UINT message = 0;
  if (!ParseFontSizeText(trimmed, size) || size == 0)
    message = IDS_TEXT_SIZE_NOT_VALID;
  else if (size < 0)
    message = IDS_TEXT_SIZE_NOT_POSITIVE;
  if (message == 0) return size;
  if (tell) {
    AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    if (CDlgControl* box = Control(IDC_FMAP_SIZE)) box->SetFocus();
  }
  return -1;
}

void CFormatMapDialog::OnSizeSelection() {
  const int entry = Control(IDC_FMAP_SIZE)->GetValue();
  if (entry < 0 || entry >= kSizeCount) return;
  const Level level = CurrentLevel();
  // Takes the size from the table, because the edit part does not hold the new text yet when the
  // selection notification arrives.
  if (StoreFormatMapValue(*level.fontSize, kFormatMapSizes[entry])) ValueChanged(*level.fontSize, kLabelSize);
}

void CFormatMapDialog::OnSizeEdit() {
  // Typing goes through texts that are no size yet ("0" on the way to
  // "0.5"): those are left for the end of the edit to refuse.
  CString text;
  Control(IDC_FMAP_SIZE)->GetText(text);
  const int size = ParseSize(text, false);
  if (size <= 0) return;
  const Level level = CurrentLevel();
  if (StoreFormatMapValue(*level.fontSize, size)) ValueChanged(*level.fontSize, kLabelSize);
}

// False means that a wrong size was reported and the caller must stop. A dialog without controls
// and an empty box both count as success and leave the stored size alone.
bool CFormatMapDialog::CommitSizeText() {
  CDlgControl* box = Control(IDC_FMAP_SIZE);
  if (box == nullptr) return true;
  CString text;
  box->GetText(text);
  const int size = ParseSize(text, true);
  if (size < 0) return false;
  if (size == 0) return true;  // an empty box says nothing
  CString shown;
  shown.Format("%d", size);
  // Shows the whole points that are stored: "10.5" becomes "11". A text that is already right is
  // not rewritten.
  if (shown != text) box->SetText(shown);
  const Level level = CurrentLevel();
  if (StoreFormatMapValue(*level.fontSize, size)) ValueChanged(*level.fontSize, kLabelSize);
  return true;
}

void CFormatMapDialog::OnSizeKillFocus() {
  // Leaving for Cancel or for the message box itself asks nothing.
  const HWND focus = ::GetFocus();
  if (focus == nullptr || !::IsChild(m_hWnd, focus)) return;
  // The buttons that end the edit validate it themselves.
  for (int id : {IDCANCEL, IDOK, IDC_FMAP_APPLY})
    if (focus == ::GetDlgItem(m_hWnd, id)) return;
  CommitSizeText();
}

// For main level shapes only: the values belong to the main level, and MarkLabel marks for the
// current one. A shape outside the table keeps its fill. All three values are stored before the
// first label is marked, so CheckTheme compares the complete fill.
void CFormatMapDialog::PresetFill(int shape) {
  for (const FillPreset& preset : kFillPresets) {
    if (preset.shape != shape) continue;
    m_EditStyle.topic_fill_fore.Assign(preset.fore);
    m_EditStyle.topic_fill_back.Assign(preset.back);
    m_EditStyle.topic_fill_pattern.Assign(preset.pattern);
    m_EditStyle.topic_fill_fore.MarkChanged();
    m_EditStyle.topic_fill_back.MarkChanged();
    m_EditStyle.topic_fill_pattern.MarkChanged();
    for (int id : {IDC_FMAP_FILL_FORE, IDC_FMAP_FILL_BACK, IDC_FMAP_FILL_PATTERN}) EnableItem(id, TRUE);
    Control(IDC_FMAP_FILL_PATTERN)->SetValue(EntryOfPattern(preset.pattern));
    MarkLabel(kLabelFillFore);
    MarkLabel(kLabelFillBack);
    MarkLabel(kLabelFillPattern);
    Invalidate();
    return;
  }
}

void CFormatMapDialog::OnShape() {
  const Level level = CurrentLevel();
  const int entry = Control(IDC_FMAP_SHAPE)->GetValue();
  // Picking the same shape again ends here, so its preset does not overwrite a fill the user has
  // changed since.
  if (entry < 0 || !StoreFormatMapValue(*level.shape, entry)) return;
  ValueChanged(*level.shape, kLabelShape);
  if (g_FormatMapLevel == 0) PresetFill(entry);
}

void CFormatMapDialog::ClearAllMarks() {
  // Clears the marks of both levels; Relabel then redraws the labels of the one shown.
  for (int& mark : m_LabelMarks) mark = 0;
  Relabel();
}

void CFormatMapDialog::OnThemeChange() {
  UpdateDeleteButton();
  // m_ThemeName still describes the state being left. If it was custom, the style and its marks
  // are saved now, since the copy below overwrites them.
  if (m_ThemeName.IsEmpty()) {
    m_CustomStyle.CopyFrom(m_EditStyle);
    m_CustomStyle.m_Name.Empty();
    std::copy(std::begin(m_LabelMarks), std::end(m_LabelMarks), m_SavedLabelMarks);
  }
  const CMapStyle* theme = GetFormatMap().FindByName(ThemeBoxText());
  if (theme != nullptr) {
    m_EditStyle.CopyFrom(*theme);
    for (int& mark : m_LabelMarks) mark = 0;
  } else {
    // The custom entry names no theme, so the saved style returns together with the marks that
    // belong to it.
    m_EditStyle.CopyFrom(m_CustomStyle);
    std::copy(std::begin(m_SavedLabelMarks), std::end(m_SavedLabelMarks), m_LabelMarks);
  }
  // The saved custom style is kept without a name, which leaves m_ThemeName empty as the other
  // handlers expect.
  m_ThemeName = m_EditStyle.m_Name;
  ShowStyle();
  // A new theme counts as a change as a whole, so Apply passes it on without a single edit.
  m_Modified = 1;
}

void CFormatMapDialog::OnLevelChange() {
  const int entry = Control(IDC_FMAP_LEVEL)->GetValue();
  // No selection falls back to the main level. Edits of the level being left stay in m_EditStyle,
  // so switching loses nothing.
  g_FormatMapLevel = entry == 1 ? 1 : 0;
  ShowStyle();
}

void CFormatMapDialog::OnApply() {
  // Before the test of m_Modified, because committing the text can be the change that sets it.
  if (!CommitSizeText()) return;
  // Holding Shift while applying has the same effect as ticking the selection box.
  const int selectionOnly =
      FormatMapKeyHeld(VK_SHIFT) || Control(IDC_FMAP_SELECTION_ONLY)->GetValue() == BST_CHECKED ? 1 : 0;
  const int allPages = Control(IDC_FMAP_ALL_PAGES)->GetValue() == BST_CHECKED ? 1 : 0;
  if (m_Modified == 0) return;
  if (m_Apply) m_Apply(&m_EditStyle, selectionOnly, allPages);
  // Only after the callback, which receives the style with its change flags still set.
  m_EditStyle.ClearFlags();
  m_Modified = 0;
  ClearAllMarks();
  const CString theme = ThemeBoxText();
  GetFormatMap().m_CurrentIndex = theme.IsEmpty() ? -1 : GetFormatMap().IndexOf(theme);
}

void CFormatMapDialog::OnOK() {
  // OnApply returns nothing, so a refused size has to be caught here to keep the dialog open. The
  // commit inside OnApply then finds a text that has already been accepted and does not ask again.
  if (!CommitSizeText()) return;
  OnApply();
  CItemDialog::OnOK();
}

void CFormatMapDialog::OnSaveAs() {
  CSaveThemeDialog ask;
  if (ask.DoModal() != IDOK) return;
  const CString name = ask.m_Name;
  if (!IsUsableThemeName(name)) return;
  m_EditStyle.m_Name = name;
  CFormatMap& themes = GetFormatMap();
  // Asked before SetStyle, after which the name would be found in any case and a new theme would
  // never get its list entry.
  const bool known = themes.IndexOf(name) >= 0;
  themes.SetStyle(m_EditStyle);
  CDlgControl* box = Control(IDC_FMAP_THEME);
  // In the custom state entry 0 is the custom entry; the style has a name now, so that entry goes.
  if (m_ThemeName.IsEmpty()) box->DeleteString(0);
  if (!known) box->AddString(name);
  box->SelectString(name);
  m_ThemeName = name;
  UpdateDeleteButton();
  // The current style takes the name only if its values equal the saved ones; otherwise the name
  // would promise a look it does not have.
  if (m_pCurrentStyle != nullptr && m_pCurrentStyle->IsEqual(m_EditStyle)) m_pCurrentStyle->m_Name = name;
  // m_Modified is left as it is, so edits saved as a theme can still be applied.
  ClearAllMarks();
}

void CFormatMapDialog::OnDelete() {
  const CString name = ThemeBoxText();
  const int selected = static_cast<int>(SendDlgItemMessage(IDC_FMAP_THEME, CB_GETCURSEL, 0, 0));
  // The same rule as in UpdateDeleteButton, tested again before anything is removed.
  if (name == LoadText(IDS_MAP_STYLE_DEFAULT) || (m_ThemeName.IsEmpty() && selected == 0)) return;
  CFormatMap& themes = GetFormatMap();
  const int index = themes.IndexOf(name);
  if (index >= 0) themes.RemoveAt(index);
  CDlgControl* box = Control(IDC_FMAP_THEME);
  if (selected >= 0) box->DeleteString(selected);
  box->SelectString(LoadText(IDS_MAP_STYLE_DEFAULT));
  box->SetFocus();
  // Selecting by code sends no notification, so the default theme is loaded by this call. While
  // m_ThemeName still holds the deleted name, OnThemeChange does not save the old values as a
  // custom style.
  OnThemeChange();
}

void CFormatMapDialog::OnHelpButton() {
  if (IPlexarApplication* app = GetPlexarApplication()) app->OpenHelpFile("::/HelpHtml/WholeMap.html#Format");
}

BOOL CFormatMapDialog::PreTranslateMessage(MSG* msg) {
  // Only plain F1 inside this dialog or its children is taken here; with Shift, Ctrl or Alt the
  // key goes on to the base class.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !FormatMapKeyHeld(VK_SHIFT) &&
      !FormatMapKeyHeld(VK_CONTROL) && !FormatMapKeyHeld(VK_MENU) &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    OnHelpButton();
    return TRUE;
  }
  return CItemDialog::PreTranslateMessage(msg);
}

LRESULT CFormatMapDialog::OnHelpInfo(WPARAM, LPARAM) {
  if (FormatMapKeyHeld(VK_SHIFT) || FormatMapKeyHeld(VK_CONTROL) || FormatMapKeyHeld(VK_MENU)) return Default();
  OnHelpButton();
  return TRUE;
}

LRESULT CFormatMapDialog::OnDrawItemMessage(WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Painting can be asked for before the style is shown or after OnDestroy has begun; both are
  // turned away here.
  if (item == nullptr || !m_initialised) return FALSE;
  const Level level = CurrentLevel();
  const int count = m_pPalette != nullptr ? std::clamp(m_PaletteSize, 0, CColorGrid::kCellCount) : 0;
  auto colorOf = [&](int index) -> COLORREF {
    // An index outside the palette is painted in the button face colour instead of reading past
    // the table.
    return index >= 0 && index < count ? m_pPalette[index] : ::GetSysColor(COLOR_BTNFACE);
  };
  auto swatch = [&](int index) {
    if (index >= 0 && index < count) {
      DrawColorItem(item, m_pPalette[index]);
    } else {
      CDC* dc = CDC::FromHandle(item->hDC);
      CBrush face(::GetSysColor(COLOR_BTNFACE));
      CRect rect(item->rcItem);
      dc->FillRect(&rect, &face);
    }
  };
  const int id = static_cast<int>(wParam);
  switch (id) {
    case IDC_FMAP_LINE_COLOR: swatch(level.lineColor->Get()); return TRUE;
    case IDC_FMAP_TEXT_FORE: swatch(level.textFore->Get()); return TRUE;
    case IDC_FMAP_TEXT_BACK: swatch(level.textBack->Get()); return TRUE;
    case IDC_FMAP_FILL_FORE: swatch(m_EditStyle.topic_fill_fore.Get()); return TRUE;
    case IDC_FMAP_FILL_BACK: swatch(m_EditStyle.topic_fill_back.Get()); return TRUE;
    case IDC_FMAP_LINE_STYLE:
    case IDC_FMAP_LINE_WIDTH:
    case IDC_FMAP_FILL_PATTERN: {
      // An item of -1 stands for an empty list or a box without a selection, so there is no entry
      // to paint.
      if (static_cast<int>(item->itemID) < 0) return TRUE;
      CDC* dc = CDC::FromHandle(item->hDC);
      CGdiOutputDevice device(dc);
      const int entry = static_cast<int>(item->itemID);
      if (id == IDC_FMAP_LINE_STYLE)
        DrawLineStyleItem(&device, item->rcItem, entry);
      else if (id == IDC_FMAP_LINE_WIDTH)
        DrawLineWidthItem(&device, item->rcItem, entry);
      else
        DrawFillPatternItem(&device, item->rcItem, entry, colorOf(m_EditStyle.topic_fill_fore.Get()),
                            colorOf(m_EditStyle.topic_fill_back.Get()), m_pPatterns, m_PatternCount);
      // Drawn last, so that the frame for the item's state lies over the painted entry.
      DrawItemFrame(dc, item->itemState, item->rcItem);
      return TRUE;
    }
    default: return FALSE;  // the font box draws its own entries
  }
}

void CFormatMapDialog::OnDestroy() {
  // Reset before the controls go, so that a late font or paint message returns before it uses one
  // of them.
  m_initialised = false;
  DeleteControls();
  CItemDialog::OnDestroy();
}
