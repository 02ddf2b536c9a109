// The step kinds of the round-trip harness: the map's commands as a user
// gives them, each through the view's message map, the in-place editor's
// keys or the mouse on the view's window. The table's order is the fuzz
// target's numbering: new kinds go at its end.
#pragma once

#include <string>
#include <vector>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "app/controls/CImageGridStatic.h"
#include "app/controls/SymbolsBarView.h"
#include "dialogs/CBranchWizardDialog.h"
#include "dialogs/CCentralThemeDialog.h"
#include "dialogs/CColorPaletteDialog.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "dialogs/CMindWizard.h"
#include "dialogs/CSolutionAssistantSheet.h"
#include "dialogs/CDeletePageDialog.h"
#include "dialogs/CDocumSheet.h"
#include "dialogs/CGridPropDialog.h"
#include "dialogs/CFillShadowDialog.h"
#include "dialogs/CFormatMapDialog.h"
#include "dialogs/CLinePropDialog.h"
#include "dialogs/CPagePropDialog.h"
#include "dialogs/CReorderPagesDialog.h"
#include "dialogs/CTextSheet.h"
#include "dialogs/CHyperlinkDialog.h"
#include "tests/support/ScriptedDialog.h"
#include "mapstructure/CTopicTree.h"
#include "outline/grid/CGridCross.h"
#include "outline/COutlineTextEditor.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "resources/resource.h"
#include "tests/support/RoundTripDriver.h"
#include "document/DocumentServices.h"
#include "document/CVexaSrvrItem.h"
#include "document/LibraryItemRecord.h"
#include "libraries/CBuiltInLibraries.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "outline/grid/CGridCrossSelection.h"
#include "platform/base/AppInfo.h"
#include "view/commands/FormatMapDialog.h"
#include "view/commands/GridPropertiesDialog.h"

namespace round_trip {

namespace command {
constexpr UINT AddBranch = 1237;
constexpr UINT AddTopic = 35195;
constexpr UINT AddSubtopic = 35196;
constexpr UINT RemoveTopic = 35197;
constexpr UINT Outdent = 35198;
constexpr UINT Indent = 35199;
constexpr UINT MoveUp = 35200;
constexpr UINT MoveDown = 35201;
constexpr UINT EditText = 32851;
constexpr UINT Delete = 32775;
constexpr UINT Undo = 57643;
constexpr UINT Redo = 57644;
constexpr UINT Bold = 1176;
constexpr UINT Italic = 1177;
constexpr UINT EnterAddTopic = 33422;
constexpr UINT TurnIntoTheme = 33419;
constexpr UINT Underline = 1178;
constexpr UINT FontSizeUp = 1173;
constexpr UINT FontSizeDown = 1174;
constexpr UINT FlipHorizontal = 32792;
constexpr UINT FlipVertical = 32793;
constexpr UINT RotateLeft = 32785;
constexpr UINT RotateRight = 32784;
constexpr UINT BringToFront = 32782;
constexpr UINT SendToBack = 32783;
constexpr UINT BringForward = 33035;
constexpr UINT SendBackward = 33034;
constexpr UINT Group = 32779;
constexpr UINT Ungroup = 32780;
constexpr UINT Copy = 57634;
constexpr UINT Cut = 57635;
constexpr UINT Paste = 57637;
constexpr UINT Duplicate = 32820;
constexpr UINT FirstArrangeMode = 33387;  // five modes
constexpr UINT FirstBranchOrder = 35244;  // six orders
constexpr UINT FirstBranchForm = 35147;   // fifteen forms
constexpr UINT AutoNumbering = 35233;
constexpr UINT SortBranches = 34819;
// The commands the later kinds give.
constexpr UINT EditTextNote = 1243;
constexpr UINT DeleteTextNote = 1248;
constexpr UINT InsertHyperlink = 32924;
constexpr UINT RemoveHyperlink = 33029;
constexpr UINT PageAdd = 32846;
constexpr UINT PageDelete = 32842;
constexpr UINT PageReorder = 32844;
constexpr UINT PageProperties = 32840;
constexpr UINT ColorPalette = 32919;
constexpr UINT InsertPicture = 33060;
constexpr UINT FirstMapStyle = 34830;
constexpr UINT SelectTool = 32774;
constexpr UINT RectangleTool = 32790;
constexpr UINT RelationshipTool = 633;
constexpr UINT SmartConnect = 32841;
constexpr UINT ReverseEnds = 35250;
constexpr UINT FormatTextSheet = 32926;
constexpr UINT FormatMap = 33294;
constexpr UINT FormatLine = 32850;
constexpr UINT FormatFillShadow = 33155;
constexpr UINT DocumentProperties = 32965;
constexpr UINT GridProperties = 32821;
constexpr UINT Outline = 35194;
constexpr UINT BranchWizard = 1239;
constexpr UINT ChangeThemeImage = 1241;
constexpr UINT TextBoxTool = 1190;
constexpr UINT SendToNewPage = 1263;
constexpr UINT RemoveSymbols = 1262;
}  // namespace command

namespace steps {

// Words a step types, picked by its number.
inline const char* Word(int number) {
  static const char* const words[] = {"Plan", "Budget review", "x", "Q3 figures", "Team", "A longer topic text"};
  return words[static_cast<std::size_t>(number) % (sizeof words / sizeof words[0])];
}

// Selects the topic a picks and gives command; a new topic's text is then
// open, and b decides whether a word is typed into it.
inline bool AddWith(Session& s, const Step& step, UINT id, bool skipThemes) {
  CMapObject* target = s.Pick(step.a, skipThemes);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(id)) return false;
  if (step.b % 2 == 0 && s.Editor() != nullptr) s.Driver().TypeText(s.Editor(), Word(step.b / 2));
  s.CommitText();
  return true;
}

// Opens the picked topic's text, moves the caret to its end and types.
inline bool TypeText(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
  // b's low bit: replace everything, or add at the end.
  if (step.b % 2 == 1) s.Driver().PressKey(s.Editor(), VK_END);
  s.Driver().TypeText(s.Editor(), Word(step.b / 2));
  s.CommitText();
  return true;
}

// Types a word, then makes its first half bold or italic: two runs.
inline bool FormatText(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
  s.Driver().TypeText(s.Editor(), "Bold and plain");
  auto* editor = s.View()->m_pTextEditor;
  editor->SetSel(0, 4 + step.b % 5);
  s.Pump();
  s.View()->SendMessage(WM_COMMAND, step.b % 2 == 0 ? command::Bold : command::Italic, 0);
  s.Pump();
  s.CommitText();
  return true;
}

inline bool CommandOnTopic(Session& s, const Step& step, UINT id, bool skipThemes) {
  CMapObject* target = s.Pick(step.a, skipThemes);
  if (target == nullptr) return false;
  s.Select({target});
  return s.Command(id);
}

// Two topics selected, then Delete: the selection goes at once.
inline bool DeleteSelection(Session& s, const Step& step) {
  CMapObject* first = s.Pick(step.a, true);
  CMapObject* second = s.Pick(step.b, true);
  if (first == nullptr) return false;
  s.Select({first, second});
  return s.Command(command::Delete);
}

// Drags the picked topic (with its sub-tree) by an offset b chooses.
inline bool MoveTopic(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a, true);
  if (target == nullptr) return false;
  s.Select({});
  // Taken by its box, as a user takes it: its pin is where its branch
  // leaves the parent, away from anything of it a press can hit.
  const CDoublePoint from = Session::BodyOf(target);
  const double dx = ((step.b % 7) - 3) * 90.0;
  const double dy = (((step.b / 7) % 7) - 3) * 60.0;
  s.Drag(from, CDoublePoint(from.x + dx, from.y + dy));
  return true;
}

// Drags the picked topic with Ctrl held at the release: a copy lands where
// the button comes up, the topic stays.
inline bool CopyTopic(Session& s, const Step& step) {
  CMapObject* source = s.Pick(step.a, true);
  if (source == nullptr) return false;
  s.Select({});
  const CDoublePoint from = Session::BodyOf(source);
  const double dx = ((step.b % 5) - 2) * 120.0;
  const double dy = (((step.b / 5) % 5) - 2) * 80.0 + 40.0;
  s.Drag(from, CDoublePoint(from.x + dx, from.y + dy), MK_CONTROL);
  return true;
}

// Drags the picked topic onto another, which becomes its parent.
inline bool DropOnTopic(Session& s, const Step& step) {
  CMapObject* moved = s.Pick(step.a, true);
  CMapObject* target = s.Pick(step.b);
  if (moved == nullptr || target == nullptr || moved == target) return false;
  s.Select({});
  s.Drag(Session::BodyOf(moved), Session::BodyOf(target));
  return true;
}

// One of a few commands, b picking which, on the topic a picks.
inline bool OneOfOnTopic(Session& s, const Step& step, std::initializer_list<UINT> ids, bool skipThemes) {
  const std::vector<UINT> list(ids);
  return CommandOnTopic(s, step, list[static_cast<std::size_t>(step.b) % list.size()], skipThemes);
}

// One of a run of commands, b picking which, with nothing selected.
inline bool OneOfOnMap(Session& s, const Step& step, UINT first, int count) {
  s.Select({});
  return s.Command(first + static_cast<UINT>(step.b % count));
}

// Selects the topic a picks, then copies or cuts it and pastes it back
// (b: copy and paste, cut and paste, cut alone).
inline bool ClipboardStep(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a, true);
  if (target == nullptr) return false;
  s.Select({target});
  const int variant = step.b % 3;
  if (!s.Command(variant == 0 ? command::Copy : command::Cut)) return false;
  if (variant == 2) return true;
  s.Select({});
  return s.Command(command::Paste);
}

// Groups the two topics a and b pick, or ungroups what a picks.
inline bool GroupStep(Session& s, const Step& step) {
  CMapObject* first = s.Pick(step.a, true);
  if (first == nullptr) return false;
  if (step.b % 2 == 1) {
    s.Select({first->GetOwningGroup() != s.Root() ? first->GetOwningGroup() : first});
    return s.Command(command::Ungroup);
  }
  CMapObject* second = s.Pick(step.b / 2, true);
  if (second == nullptr || second == first) return false;
  s.Select({first, second});
  return s.Command(command::Group);
}


// ---- Kinds added after the first table ----

// The line and fill presets of the Line and Fill bars' drop-downs: widths,
// line styles, arrows and fill patterns.
inline const std::vector<UINT>& PresetCommands() {
  static const std::vector<UINT> ids = [] {
    std::vector<UINT> list;
    for (UINT id = 32931; id <= 32936; ++id) list.push_back(id);
    for (UINT id = 32938; id <= 32943; ++id) list.push_back(id);
    for (UINT id = 32945; id <= 32954; ++id) list.push_back(id);
    for (UINT id = 32956; id <= 32963; ++id) list.push_back(id);
    for (UINT id : {32966u, 32970u, 32971u, 32982u, 33031u, 33032u, 33033u, 33157u}) list.push_back(id);
    return list;
  }();
  return ids;
}

// The link kinds the file stores, the ones a reader never makes among them.
inline int LinkKind(int number) {
  static const int kinds[] = {1, 2, 3, 4, -1, 0, 5, 9};
  return kinds[static_cast<std::size_t>(number) % 8];
}

// Types a word, selects part of it and gives it the font box's next face:
// two runs with two fonts.
inline bool SecondFont(Session& s, const Step& step) {
  CFontCombo* box = s.Frame().GetFontNameCombo();
  CMapObject* target = s.Pick(step.a);
  if (box == nullptr || target == nullptr) return false;
  s.Select({target});
  if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
  s.Driver().TypeText(s.Editor(), "Serif and sans");
  s.View()->m_pTextEditor->SetSel(step.b % 5, 6 + step.b % 7);
  s.Pump();
  if (box->SelectFont(FrameServices::Face(1 + step.b % 2), ANSI_CHARSET) < 0) return false;
  // What the box does as the user leaves it.
  s.View()->OnFontNameKillFocus();
  s.Pump();
  s.CommitText();
  return true;
}

// Format Text on the picked topic through the sheet as the user fills it:
// Bold clicked, a size b picks typed, and on odd b the paragraph centred.
inline bool TextProperties(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  const int size = 8 + step.b % 20;
  const bool centre = step.b % 2 == 1;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [size, centre](HWND hwnd, const CString&) -> INT_PTR {
    auto* sheet = dynamic_cast<CTextSheet*>(CWnd::FromHandle(hwnd));
    if (sheet == nullptr) return IDCANCEL;
    HWND font = sheet->m_pFontPage->m_hWnd;
    ::SendMessage(::GetDlgItem(font, IDC_TEXT_BOLD), BM_CLICK, 0, 0);
    CString text;
    text.Format("%d", size);
    // The size box's edit field, as typing reaches it.
    ::SetWindowText(::GetDlgItem(::GetDlgItem(font, IDC_TEXT_SIZE), 1001), text);
    if (centre) {
      ::SendMessage(hwnd, PSM_SETCURSEL, 1, 0);
      ::SendMessage(::GetDlgItem(sheet->m_pParagraphPage->m_hWnd, IDC_PARA_CENTER), BM_CLICK, 0, 0);
    }
    return IDOK;
  });
  return s.Command(command::FormatTextSheet);
}

// The Format Map dialog as the program runs it behind its command.
class CRoundTripFormatMap : public IFormatMapDialog {
 public:
  void Run(const CFormatMapRequest& request) override {
    CFormatMapDialog dialog(*request.style);
    dialog.m_pPalette = request.palette;
    dialog.m_PaletteSize = request.paletteSize;
    dialog.m_pPatterns = reinterpret_cast<const BYTE*>(request.patterns);
    dialog.m_PatternCount = static_cast<BYTE>(request.patternCount);
    dialog.m_Apply = request.apply;
    dialog.m_pCurrentStyle = request.style;
    dialog.DoModal();
  }
};

// Format Map on the whole map: the main-branch line style and shape b
// picks, OK.
inline bool FormatMapStep(Session& s, const Step& step) {
  s.Select({});
  CRoundTripFormatMap runner;
  IFormatMapDialog* previous = SetFormatMapDialog(&runner);
  const int lineStyle = 1 + step.b % 5;
  const int shape = step.b % 11;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [lineStyle, shape](HWND hwnd, const CString&) -> INT_PTR {
    ::SendMessage(::GetDlgItem(hwnd, IDC_FMAP_LEVEL), CB_SETCURSEL, 0, 0);
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_FMAP_LEVEL, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDC_FMAP_LEVEL)));
    for (auto [id, entry] : {std::pair{IDC_FMAP_LINE_STYLE, lineStyle}, std::pair{IDC_FMAP_SHAPE, shape}}) {
      HWND box = ::GetDlgItem(hwnd, id);
      ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
      ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    }
    return IDOK;
  });
  const bool ran = s.Command(command::FormatMap);
  SetFormatMapDialog(previous);
  return ran;
}

// Picks entry of a dialog's combo box as the user would.
inline void PickListEntry(HWND dialog, int id, int entry) {
  HWND box = ::GetDlgItem(dialog, id);
  ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

// Clicks a colour button and picks palette index in the popup it opens.
inline void PickSwatchColor(UiTestDriver& driver, HWND dialog, int button, int index) {
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [index](HWND popup, const CString&) -> INT_PTR {
    auto* chooser = dynamic_cast<CChooseColorDialog*>(CWnd::FromHandle(popup));
    if (chooser == nullptr || chooser->GetGrid() == nullptr) return IDCANCEL;
    const CRect swatch = CColorGrid::GetSwatchRect(index);
    chooser->GetGrid()->TrackMouse(swatch.CenterPoint().x, swatch.CenterPoint().y);
    return IDOK;
  });
  ::SendMessage(::GetDlgItem(dialog, button), BM_CLICK, 0, 0);
}

// Line Properties on the picked topic: a pattern, a width and an end arrow
// b picks, and on odd b a colour.
inline bool LineProperties(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  const int b = step.b;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [b, &s](HWND hwnd, const CString&) -> INT_PTR {
    PickListEntry(hwnd, IDC_LINE_STYLE, 1 + b % 16);
    PickListEntry(hwnd, IDC_LINE_WIDTH, b % 8);
    PickListEntry(hwnd, IDC_LINE_END, b % 61);
    if (b % 2 == 1) PickSwatchColor(s.Driver(), hwnd, IDC_LINE_COLOR, b % 256);
    return IDOK;
  });
  return s.Command(command::FormatLine);
}

// Fill & Shadow on the picked topic: the fill and shadow patterns b picks
// (gradients among them), and on odd b a fill foreground colour.
inline bool FillShadow(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  const int b = step.b;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [b, &s](HWND hwnd, const CString&) -> INT_PTR {
    PickListEntry(hwnd, IDC_FILL_PATTERN, b % 43);
    PickListEntry(hwnd, IDC_SHADOW_PATTERN, b % 39);
    if (b % 2 == 1) PickSwatchColor(s.Driver(), hwnd, IDC_FILL_FORE, b % 256);
    return IDOK;
  });
  return s.Command(command::FormatFillShadow);
}

// One of the map styles the settings hold, on the whole map.
inline bool MapStyle(Session& s, const Step& step) {
  if (GetFormatMap().GetCount() == 0) return false;
  s.Select({});
  return s.Command(command::FirstMapStyle + static_cast<UINT>(step.b % GetFormatMap().GetCount()));
}

// A relationship drawn with its tool from one topic to another: both ends
// glued.
inline bool Relationship(Session& s, const Step& step) {
  CMapObject* from = s.Pick(step.a);
  CMapObject* to = s.Pick(step.b);
  if (from == nullptr || to == nullptr || from == to) return false;
  s.Select({});
  if (!s.Command(command::RelationshipTool)) return false;
  s.Drag(Session::BodyOf(from), Session::BodyOf(to));
  s.Command(command::SelectTool);
  return true;
}

// Types a note into the note window for the picked topic and leaves it,
// or (b's low bit) deletes the note the topic has.
inline bool TextNote(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (step.b % 2 == 1) return s.Command(command::DeleteTextNote);
  if (!s.Command(command::EditTextNote)) return false;
  CTextNoteBar& bar = s.Frame().NoteBar();
  if (bar.GetEdit() == nullptr) return false;
  s.Driver().TypeText(bar.GetEdit()->GetSafeHwnd(), Word(step.b / 2));
  bar.CommitNote();
  s.Pump();
  return true;
}

// Gives the picked topic a link of a kind b picks, as the Hyperlink
// dialog's user fills it in; or (b's low bit) removes the one it has.
inline bool Hyperlink(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (step.b % 2 == 1) return s.Command(command::RemoveHyperlink);
  const int kind = LinkKind(step.b / 2);
  ScriptDialog<CHyperlinkDialog>([kind, &step](CHyperlinkDialog& dialog) -> INT_PTR {
    dialog.m_LinkKind = kind;
    dialog.m_Target = kind == 3 ? "http://example.com/plan" : kind == 2 ? "notes.txt" : "Other map.pxd";
    dialog.m_SelectedPage = kind == 4 || kind == 1 ? step.b % std::max(dialog.m_PageCount, 1) : -1;
    dialog.m_UseLinkPage = kind == 1 ? 1 : 0;
    dialog.m_LinkPageName = kind == 1 ? "Page-1" : "";
    dialog.m_AutoParse = kind == 3 ? 1 : 0;
    return IDOK;
  });
  const bool given = s.Command(command::InsertHyperlink);
  ScriptDialog<CHyperlinkDialog>(nullptr);
  return given;
}

// Adds a page (b's low bit: with a name of its own), deletes the page a
// picks, or renames the shown one. A rename is in no table: the Parts make
// it no undo step, so Undo rightly leaves the name; a test plays it alone.
inline bool AddPage(Session& s, const Step& step) {
  s.Select({});
  ScriptDialog<CPagePropDialog>([&step](CPagePropDialog& dialog) -> INT_PTR {
    if (step.b % 2 == 1) dialog.m_PageName = Word(step.b / 2);
    return IDOK;
  });
  const bool added = s.Command(command::PageAdd);
  ScriptDialog<CPagePropDialog>(nullptr);
  return added;
}

inline bool DeletePage(Session& s, const Step& step) {
  if (s.Document()->m_Drawing.GetPageCount() < 2) return false;
  s.Select({});
  ScriptDialog<CDeletePageDialog>([&step](CDeletePageDialog& dialog) -> INT_PTR {
    dialog.m_SelectedPage = step.a % std::max(dialog.m_PageCount, 1);
    dialog.m_UpdateNames = step.b % 2;
    return IDOK;
  });
  const bool deleted = s.Command(command::PageDelete);
  ScriptDialog<CDeletePageDialog>(nullptr);
  return deleted;
}

// Moves the page a picks one place down, as Move Down does on the names
// and the order array (b's low bit: pages named again by position).
inline bool ReorderPages(Session& s, const Step& step) {
  if (s.Document()->m_Drawing.GetPageCount() < 2) return false;
  s.Select({});
  ScriptDialog<CReorderPagesDialog>([&step](CReorderPagesDialog& dialog) -> INT_PTR {
    CArray<int, int>& order = *dialog.m_pPageOrder;
    const int first = step.a % std::max(order.GetSize() - 1, 1);
    if (first + 1 >= order.GetSize()) return IDCANCEL;
    const int moved = order[first];
    order[first] = order[first + 1];
    order[first + 1] = moved;
    dialog.m_UpdateNames = step.b % 2;
    return IDOK;
  });
  const bool reordered = s.Command(command::PageReorder);
  ScriptDialog<CReorderPagesDialog>(nullptr);
  return reordered;
}

// Gives palette entry a a colour made from b. Like a rename it is in no
// table: the palette change is no undo step, so a test plays it alone.
inline bool PaletteColor(Session& s, const Step& step) {
  s.Select({});
  ScriptDialog<CColorPaletteDialog>([&step](CColorPaletteDialog& dialog) -> INT_PTR {
    dialog.m_pGrid->m_Colors[step.a % 256] = RGB(step.b % 256, (step.b * 7) % 256, 255 - step.b % 256);
    return IDOK;
  });
  const bool changed = s.Command(command::ColorPalette);
  ScriptDialog<CColorPaletteDialog>(nullptr);
  return changed;
}

inline bool RenamePage(Session& s, const Step& step) {
  s.Select({});
  ScriptDialog<CPagePropDialog>([&step](CPagePropDialog& dialog) -> INT_PTR {
    dialog.m_PageName = Word(step.b);
    return IDOK;
  });
  const bool renamed = s.Command(command::PageProperties);
  ScriptDialog<CPagePropDialog>(nullptr);
  return renamed;
}

// Inserts the session's picture through Insert Picture's file dialog.
inline bool Picture(Session& s, const Step&) {
  const std::string path = s.PicturePath();
  if (path.empty()) return false;
  s.Select({});
  s.Driver().AnswerNext(UiTestDriver::Prompt::FileDialog, [path](HWND dialog, const CString&) -> INT_PTR {
    ::SetDlgItemText(dialog, kFileDialogNameField, path.c_str());
    return IDOK;
  });
  return s.Command(command::InsertPicture);
}

// One of the line and fill presets on the picked topic, or on a free shape
// when b's low bit says so and there is one.
inline bool Preset(Session& s, const Step& step) {
  CMapObject* target = step.b % 2 == 1 ? s.PickShape(step.a) : nullptr;
  if (target == nullptr) target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  const std::vector<UINT>& ids = PresetCommands();
  return s.Command(ids[static_cast<std::size_t>(step.b / 2) % ids.size()]);
}

// Text from another program on the clipboard, pasted with the picked topic
// selected (b's low bit) or with nothing selected: topics from its lines.
inline bool PasteText(Session& s, const Step& step) {
  CMapObject* target = step.b % 2 == 1 ? s.Pick(step.a) : nullptr;
  s.Select({target});
  static const char* const texts[] = {"Pasted", "First line\r\nSecond line", "Top\r\n\tUnder it\r\nNext"};
  s.Driver().OfferForeignClipboard({{"text/plain", texts[(step.b / 2) % 3]}});
  s.Pump();
  return s.Command(command::Paste);
}

// A rectangle drawn with its tool where b puts it, away from the topics.
inline bool Rectangle(Session& s, const Step& step) {
  s.Select({});
  if (!s.Command(command::RectangleTool)) return false;
  CMapObject* theme = s.Pick(0);
  const CDoublePoint base = theme != nullptr ? Session::PinOf(theme) : CDoublePoint(100, 100);
  const double x = base.x + ((step.b % 5) - 2) * 70.0;
  const double y = base.y + 160.0 + ((step.b / 5) % 3) * 50.0;
  s.Drag(CDoublePoint(x, y), CDoublePoint(x + 40.0 + step.a % 30, y + 25.0));
  s.Command(command::SelectTool);
  return true;
}

// Flip or rotate on the free shape a picks.
inline bool ShapeFlipOrRotate(Session& s, const Step& step) {
  CMapObject* shape = s.PickShape(step.a);
  if (shape == nullptr) return false;
  s.Select({shape});
  const UINT ids[] = {command::FlipHorizontal, command::FlipVertical, command::RotateLeft, command::RotateRight};
  return s.Command(ids[step.b % 4]);
}

// Stacking on the free shape a picks.
inline bool ShapeStacking(Session& s, const Step& step) {
  CMapObject* shape = s.PickShape(step.a);
  if (shape == nullptr) return false;
  s.Select({shape});
  const UINT ids[] = {command::BringToFront, command::SendToBack, command::BringForward, command::SendBackward};
  return s.Command(ids[step.b % 4]);
}

// Groups the two free shapes a and b pick, or ungroups the group a picks.
inline bool ShapeGroup(Session& s, const Step& step) {
  CMapObject* first = s.PickShape(step.a);
  if (first == nullptr) return false;
  if (step.b % 2 == 1) {
    s.Select({first});
    return s.Command(command::Ungroup);
  }
  CMapObject* second = s.PickShape(step.b / 2);
  if (second == nullptr || second == first) return false;
  s.Select({first, second});
  return s.Command(command::Group);
}

// Selects the first line among the picked topic's parts (its branch) and
// reverses its ends.
inline bool ReverseEndsStep(Session& s, const Step& step) {
  CMapObject* topic = s.Pick(step.a, true);
  if (topic == nullptr) return false;
  for (int i = 0; i < topic->GetMemberCount(); ++i) {
    CMapObject* part = topic->GetMember(i);
    if (part == nullptr || part->Is2D() != 0) continue;
    s.Select({part});
    return s.Command(command::ReverseEnds);
  }
  return false;
}

// Turns one protection lock, display flag or the resize behaviour of the
// picked topic, b choosing which, in one undo step as the protection and
// behaviour dialogs record it.
inline bool ProtectionStep(Session& s, const Step& step) {
  static const int codes[] = {51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 67, 119};
  CMapObject* topic = s.Pick(step.a);
  CPlexarDoc* document = s.View() != nullptr ? s.View()->GetDocument() : nullptr;
  if (topic == nullptr || document == nullptr) return false;
  const int code = codes[static_cast<std::size_t>(step.b) % (sizeof codes / sizeof codes[0])];
  const int value = code == UndoResizeBehaviour ? (topic->GetFlagUndoValue(code) == 1 ? 2 : 1)
                                                : 1 - topic->GetFlagUndoValue(code);
  document->BeginUndoStep();
  topic->ChangeFlagWithUndo(code, value);
  document->EndUndoStep();
  s.Pump();
  return true;
}

// The application's side of Document Properties as the program gives it:
// the real sheet over the main window. Installed for one step only.
class CRoundTripDocumentApplication : public IDocumentApplication {
 public:
  CRoundTripDocumentApplication() : m_previous(SetDocumentApplication(this)) {}
  ~CRoundTripDocumentApplication() override { SetDocumentApplication(m_previous); }
  CRoundTripDocumentApplication(const CRoundTripDocumentApplication&) = delete;
  CRoundTripDocumentApplication& operator=(const CRoundTripDocumentApplication&) = delete;

  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return m_metrics; }
  void SerializeFileList(CArchive&) override {}
  std::unique_ptr<IDocumentPropertiesSheet> CreatePropertiesSheet(const CString& caption, CWnd* parent) override {
    return CreateDialogOnHeap<CDocumSheet>(caption, parent);
  }

 private:
  CPrinterMetrics m_metrics;
  IDocumentApplication* m_previous;
};

// Document Properties as the user fills the sheet: a title and an author b
// picks on the General page, and on b's remainders 1 and 2 a snap
// sensitivity on the Settings page or the cutting marks turned on the
// Printing page; OK applies them through the document's own path.
inline bool DocumentPropertiesStep(Session& s, const Step& step) {
  s.Select({});
  CRoundTripDocumentApplication application;
  const int b = step.b;
  bool filled = false;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [b, &filled](HWND hwnd, const CString&) -> INT_PTR {
    auto* sheet = dynamic_cast<CDocumSheet*>(CWnd::FromHandle(hwnd));
    if (sheet == nullptr || sheet->m_pGeneral == nullptr) return IDCANCEL;
    HWND general = sheet->m_pGeneral->m_hWnd;
    ::SetWindowText(::GetDlgItem(general, IDC_DOC_TITLE), Word(b));
    ::SetWindowText(::GetDlgItem(general, IDC_DOC_AUTHOR), Word(b / 3 + 1));
    if (b % 3 == 1) {
      ::SendMessage(hwnd, PSM_SETCURSEL, 2, 0);
      CString snap;
      snap.Format("%d", 1 + b % 9);
      ::SetWindowText(::GetDlgItem(sheet->m_pSettings->m_hWnd, IDC_DOC_SNAP), snap);
    } else if (b % 3 == 2) {
      ::SendMessage(hwnd, PSM_SETCURSEL, 3, 0);
      ::SendMessage(::GetDlgItem(sheet->m_pPrinting->m_hWnd, IDC_DOC_CUTTING_MARKS), BM_CLICK, 0, 0);
    }
    filled = true;
    return IDOK;
  });
  const bool ran = s.Command(command::DocumentProperties);
  return ran && filled;
}

// The Grid Properties dialog as the program runs it behind the view's Grid
// command.
class CRoundTripGridProperties : public IGridPropertiesDialog {
 public:
  INT_PTR Run(CWnd*, CGridSettings& settings) override {
    CGridPropDialog dialog;
    dialog.m_HorizontalSpacing = settings.horizontal;
    dialog.m_VerticalSpacing = settings.vertical;
    dialog.m_HorizontalDensity = settings.horizontalSubdivision;
    dialog.m_VerticalDensity = settings.verticalSubdivision;
    dialog.m_Fixed = settings.fixed;
    dialog.m_NonFixed = settings.nonFixed;
    dialog.m_Unit = settings.unit;
    dialog.m_DrawingScale = settings.drawingScale;
    const INT_PTR result = dialog.DoModal();
    if (result != IDOK) return result;
    settings.horizontal = dialog.m_HorizontalSpacing;
    settings.vertical = dialog.m_VerticalSpacing;
    settings.horizontalSubdivision = dialog.m_HorizontalDensity;
    settings.verticalSubdivision = dialog.m_VerticalDensity;
    settings.fixed = dialog.m_Fixed;
    settings.nonFixed = dialog.m_NonFixed;
    return result;
  }
};

// Grid Properties: on odd b a fixed grid with spacings b picks, on even b
// the non-fixed grid with the subdivisions b picks; OK.
inline bool GridPropertiesStep(Session& s, const Step& step) {
  s.Select({});
  CRoundTripGridProperties runner;
  IGridPropertiesDialog* previous = GetGridPropertiesDialog();
  SetGridPropertiesDialog(&runner);
  const int b = step.b;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [b](HWND hwnd, const CString&) -> INT_PTR {
    if (b % 2 == 1) {
      ::SendMessage(::GetDlgItem(hwnd, IDC_GRID_FIXED), BM_CLICK, 0, 0);
      CString horizontal, vertical;
      horizontal.Format("%d", 1 + b % 4);
      vertical.Format("%d", 1 + (b / 4) % 4);
      ::SetWindowText(::GetDlgItem(hwnd, IDC_GRID_HORIZONTAL_SPACING), horizontal);
      ::SetWindowText(::GetDlgItem(hwnd, IDC_GRID_VERTICAL_SPACING), vertical);
    } else {
      ::SendMessage(::GetDlgItem(hwnd, IDC_GRID_NON_FIXED), BM_CLICK, 0, 0);
      // An entry the list holds, as a user picks one.
      for (auto [id, number] : {std::pair{IDC_GRID_HORIZONTAL_DENSITY, b / 2}, std::pair{IDC_GRID_VERTICAL_DENSITY, b / 8}}) {
        const int count = static_cast<int>(::SendMessage(::GetDlgItem(hwnd, id), CB_GETCOUNT, 0, 0));
        if (count > 0) PickListEntry(hwnd, id, number % count);
      }
    }
    return IDOK;
  });
  const bool ran = s.Command(command::GridProperties);
  SetGridPropertiesDialog(previous);
  return ran;
}

// The outline window on the map, opened by its command: on the row a
// picks, b's remainder picks what the user does there (retype the row's
// text in the outline's editor, indent, outdent, bold); the window is then
// closed. The outline shows a central theme's tree: on a map without one
// a free shape a picks is first turned into the theme, as its user would
// (topics do not become themes).
inline bool OutlineStep(Session& s, const Step& step) {
  if (s.View()->FindOrMakeCentralTheme(FALSE) == nullptr) {
    CMapObject* shape = s.PickShape(step.a);
    if (shape == nullptr) return false;
    s.Select({shape});
    if (!s.Command(command::TurnIntoTheme)) return false;
  }
  s.Select({});
  if (!s.Command(command::Outline)) return false;
  COutlineView* outline = s.OutlineView();
  if (outline == nullptr) return false;
  CGridCross* grid = outline->GetGrid();
  bool acted = false;
  if (grid != nullptr && grid->GetRowCount() > 1) {
    const int row = 1 + step.a % (grid->GetRowCount() - 1);
    grid->SetCurrentCell(row, COutlineView::kTopicsColumn, true, true, false, false);
    s.Pump();
    switch (step.b % 4) {
      case 0: {
        outline->SendMessage(WM_COMMAND, command::EditText, 0);
        s.Pump();
        COutlineTextEditor* editor = outline->GetTextEditor();
        if (!outline->IsEditingText() || editor == nullptr || editor->GetRichEdit() == nullptr) break;
        HWND control = editor->GetRichEdit()->GetSafeHwnd();
        if (step.b % 8 >= 4) s.Driver().PressKey(control, VK_END);
        s.Driver().TypeText(control, Word(step.b / 8));
        s.Pump();
        grid->EndEdit();
        acted = true;
        break;
      }
      case 1:
      case 2: {
        const UINT id = step.b % 4 == 1 ? command::Indent : command::Outdent;
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(outline, TRUE);
        if (!ui.IsEnabled()) break;
        outline->SendMessage(WM_COMMAND, id, 0);
        acted = true;
        break;
      }
      default:
        outline->SendMessage(WM_COMMAND, command::Bold, 0);
        acted = true;
        break;
    }
    s.Pump();
  }
  s.CloseOutlineViews();
  return acted;
}

// Find and Replace over the map's pages: a piece of the picked topic's own
// text is found and replaced by a word b picks, one match at a time (Replace
// once or twice, each its own "Set Text" step) or all at once (Replace All,
// one step), through the dialog as the program opens it for a map window.
inline bool FindReplaceStep(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  const CString text = target->GetText();
  if (text.IsEmpty()) return false;
  const int length = std::min(text.GetLength(), 1 + step.b % 3);
  const CString pattern = text.Left(length);
  if (pattern.Find('\r') >= 0 || pattern.Find('\n') >= 0) return false;
  const int variant = step.b / 3 % 3;
  s.Select({});
  CMapFindReplaceDialog dialog(CPlexarDoc::AsMapView(s.View()), s.MainWindow());
  bool filled = false;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    auto type = [hwnd](int id, const CString& value) {
      ::SetDlgItemText(hwnd, id, value);
      ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, id)));
    };
    ::SendMessage(::GetDlgItem(hwnd, IDC_FIND_ALL_PAGES), BM_SETCHECK, BST_CHECKED, 0);
    type(IDC_FIND_TEXT, pattern);
    type(IDC_FIND_REPLACE_TEXT, Word(step.b / 9));
    const int presses = variant == 2 ? 1 : variant + 1;
    for (int i = 0; i < presses; ++i)
      ::SendMessage(::GetDlgItem(hwnd, variant == 2 ? IDC_FIND_REPLACE_ALL : IDC_FIND_REPLACE), BM_CLICK, 0, 0);
    filled = true;
    return IDCANCEL;
  });
  dialog.DoModal();
  s.Pump();
  return filled;
}

// The Branch Wizard on the picked topic: a topic b names added under it,
// and on odd b a second one, then closed; each addition is its own step.
inline bool BranchWizardStep(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  bool added = false;
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    if (dynamic_cast<CBranchWizardDialog*>(CWnd::FromHandle(hwnd)) == nullptr) return IDCANCEL;
    for (int i = 0; i < 1 + step.b % 2; ++i) {
      ::SetWindowText(::GetDlgItem(hwnd, IDC_BRWIZ_NEW_TOPIC), Word(step.b / 2 + i));
      ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_ADD_TOPIC, BN_CLICKED), 0);
    }
    added = true;
    return IDOK;
  });
  if (!s.Command(command::BranchWizard)) return false;
  return added;
}

// The Solution Assistant filled in as a user does (a factor under the
// category b picks, on b's bits a barrier and a solution), Finish, and the
// map it builds, as File > New > Solution Assistant... builds it. The
// program builds into a new map whose page it clears first (a clear that
// empties the undo list); here the map is built onto the session's page,
// so that its one undo step is held to the round trip.
inline bool SolutionMapStep(Session& s, const Step& step) {
  s.Select({});
  CSolutionAssistantSheet sheet;
  sheet.m_pDocument = s.Document();
  g_pAssistantDoc = s.Document();
  const int b = step.b;
  auto enter = [](CPropertyPage& page, int id, const char* text) {
    ::SetWindowText(::GetDlgItem(page.m_hWnd, id), text);
    ::SendMessage(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SOLUTION_ADD, BN_CLICKED), 0);
  };
  auto press = [](INT_PTR button) { return [button](HWND, const CString&) -> INT_PTR { return button; }; };
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, press(ID_WIZNEXT));
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
    CSolutionFactorsPage& factors = *sheet.m_pFactorsPage;
    HWND combo = ::GetDlgItem(factors.m_hWnd, IDC_SOLUTION_CATEGORY);
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(b % 7), 0);
    ::SendMessage(factors.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SOLUTION_CATEGORY, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(combo));
    enter(factors, IDC_SOLUTION_FACTOR_EDIT, Word(b / 7));
    return ID_WIZNEXT;
  });
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
    if (b % 2 == 1) enter(*sheet.m_pBarriersPage, IDC_SOLUTION_BARRIER_EDIT, Word(b / 2));
    return ID_WIZNEXT;
  });
  s.Driver().AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
    if (b % 4 >= 2) enter(*sheet.m_pSolutionsPage, IDC_SOLUTION_SOLUTION_EDIT, Word(b / 4));
    return ID_WIZFINISH;
  });
  const INT_PTR result = sheet.DoModal();
  g_pAssistantDoc = nullptr;
  if (result != ID_WIZFINISH) return false;
  std::unique_ptr<CTopicTree> tree(sheet.BuildTopicTree());
  CMapObject* goal = sheet.TakeGoal();
  CStringArray barriers;
  CStringArray solutions;
  barriers.Copy(sheet.m_Barriers);
  solutions.Copy(sheet.m_Solutions);
  s.View()->BuildSolutionMap(tree.get(), goal, barriers, solutions);
  s.Pump();
  return true;
}

// A click on a cell of the symbols bar, through what the bar's click does:
// the symbol b picks onto the topic a picks (and the next one on odd b) or
// off them when both carry it; in the outline window's rows instead when
// one is open and b / symbols is odd.
inline bool SymbolFromBar(Session& s, const Step& step) {
  CShapeLibrary* codes = GetCodesLibrary();
  const int symbols = codes != nullptr ? std::min(codes->GetItemCount(), SymbolTableSize) : 0;
  CMapObject* first = s.Pick(step.a, true);
  if (symbols == 0 || first == nullptr) return false;
  CMapObject* second = step.b % 2 == 1 ? s.Pick(step.a + 1, true) : nullptr;
  const int cell = step.b % symbols;
  COutlineView* outline = (step.b / symbols) % 2 == 1 ? s.OutlineView() : nullptr;
  ISymbolsBarView* view = s.View();
  s.Select({first, second});
  if (outline != nullptr && outline->GetGrid() != nullptr) {
    CGridCross* grid = outline->GetGrid();
    grid->GetSelection()->Clear();
    for (CMapObject* topic : {first, second})
      if (topic != nullptr && grid->FindObjectRow(topic) >= 0) grid->GetSelection()->SelectRow(grid->FindObjectRow(topic));
    view = outline;
  }
  ClickSymbolCell(*view, cell, 50 + SymbolTableValues[cell]);
  s.Pump();
  return true;
}

// Remove Symbols on one topic or two, from the map view or from the
// outline as b picks.
inline bool RemoveSymbolsStep(Session& s, const Step& step) {
  CMapObject* first = s.Pick(step.a, true);
  if (first == nullptr) return false;
  CMapObject* second = step.b % 2 == 1 ? s.Pick(step.a + 1, true) : nullptr;
  s.Select({first, second});
  COutlineView* outline = (step.b / 2) % 2 == 1 ? s.OutlineView() : nullptr;
  if (outline != nullptr && outline->GetGrid() != nullptr) {
    CGridCross* grid = outline->GetGrid();
    grid->GetSelection()->Clear();
    for (CMapObject* topic : {first, second})
      if (topic != nullptr && grid->FindObjectRow(topic) >= 0) grid->GetSelection()->SelectRow(grid->FindObjectRow(topic));
    outline->SendMessage(WM_COMMAND, command::RemoveSymbols, 0);
    s.Pump();
    return true;
  }
  return s.Command(command::RemoveSymbols);
}

// A library item dragged out of the library bar onto the map, as the bar
// drags one with a map open: the view makes and serves the item, the drag
// carries it to a point a picks and drops it there. b picks the library
// (the Codes symbols or the Branches masters) and its item.
inline bool LibraryItemOntoMap(Session& s, const Step& step) {
  const bool codes = step.b % 2 == 0;
  CShapeLibrary* library = codes ? GetCodesLibrary() : GetBranchesLibrary();
  const CFontMap* fonts = codes ? GetCodesLibraryFonts() : GetBranchesLibraryFonts();
  if (library == nullptr || fonts == nullptr || library->GetItemCount() == 0) return false;
  CLibraryItem* item = library->GetItem(step.b / 2 % library->GetItemCount());
  if (item == nullptr || item->GetObject() == nullptr) return false;
  CServedLibraryItem record;
  record.name = item->m_Name;
  record.secondText = item->m_Text;
  CRect dragRect;
  s.Select({});
  CVexaSrvrItem* served = s.View()->ServeLibraryItem(item->GetObject(), record, *fonts, dragRect);
  if (served == nullptr) return false;
  CRect client;
  s.View()->GetClientRect(&client);
  const CPoint at(client.left + 60 + (step.a * 97) % std::max(1, client.Width() - 120),
                  client.top + 60 + (step.a * 61) % std::max(1, client.Height() - 120));
  const HWND map = s.View()->m_hWnd;
  const int before = s.Root()->GetMemberCount();
  s.Driver().DragThrough(map, {POINT{at.x - 8, at.y}, POINT{at.x, at.y}});
  s.Driver().DragRelease(map, POINT{at.x, at.y});
  served->DoDrag(&dragRect, CPoint(dragRect.Width() / 2, dragRect.Height() / 2), FALSE, 0xC2);
  s.Pump();
  return s.Root() != nullptr && s.Root()->GetMemberCount() > before;
}

// Change Central Theme Image on the theme (a shape turned into one first
// when the map has none): in the chooser the first topical set, the image
// b picks clicked in its grid, OK.
inline bool CentralThemeImage(Session& s, const Step& step) {
  if (s.ProgramFolder().empty()) return false;
  CMapObject* theme = s.View()->FindOrMakeCentralTheme(FALSE);
  if (theme == nullptr) {
    CMapObject* shape = s.PickShape(step.a);
    if (shape == nullptr) return false;
    s.Select({shape});
    if (!s.Command(command::TurnIntoTheme)) return false;
    theme = s.View()->FindOrMakeCentralTheme(FALSE);
    if (theme == nullptr) return false;
  }
  s.Select({theme});
  UiTestDriver& driver = s.Driver();
  const int b = step.b;
  bool chosen = false;
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&driver, b, &chosen](HWND hwnd, const CString&) -> INT_PTR {
    auto* chooser = dynamic_cast<CCentralThemeDialog*>(CWnd::FromHandle(hwnd));
    if (chooser == nullptr) return IDCANCEL;
    CCentralThemePicker& picker = chooser->GetPicker();
    CShapeLibrary* set = picker.GetSet(0);
    if (set == nullptr || set->GetItemCount() == 0) return IDCANCEL;
    HWND combo = ::GetDlgItem(hwnd, IDC_CENTRAL_THEME_SET);
    ::SendMessage(combo, CB_SETCURSEL, 0, 0);
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_CENTRAL_THEME_SET, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    CImageGridStatic& grid = picker.m_Grid;
    CRect client;
    grid.GetClientRect(&client);
    int image = b % set->GetItemCount();
    if (!client.PtInRect(grid.GetCellRect(image).CenterPoint())) image = 0;
    driver.Click(grid.m_hWnd, grid.GetCellRect(image).CenterPoint());
    driver.Pump();
    chosen = picker.GetPicture() != nullptr;
    return chosen ? IDOK : IDCANCEL;
  });
  // The chooser finds its sets beside the program.
  const CString folder = AfxGetModuleFolder();
  AfxSetModuleFolderForTesting(s.ProgramFolder().c_str());
  const bool ran = s.Command(command::ChangeThemeImage);
  AfxSetModuleFolderForTesting(folder);
  return ran && chosen;
}

// Text typed into a free shape the step's a picks, the edit opened as a
// user opens one (b % 3): a double-click on the selected shape, F2, or
// typing at once with the shape selected, the keys as a fast typist's
// reach the program. (b / 3) % 2 adds at the end of the shape's text
// instead of replacing it (not when typing at once, whose first key
// replaces); (b / 6) % 2 types a sentence that wraps in a small box. A
// page without free shapes first gets one: a rectangle drawn as the
// Rectangle kind draws it, or on (b / 12) % 2 a text box drawn with its
// tool, whose edit the drag opens and which is typed into at once.
inline bool TypeIntoShape(Session& s, const Step& step) {
  const int entry = step.b % 3;
  const bool atEnd = (step.b / 3) % 2 == 1;
  const char* text = (step.b / 6) % 2 == 1 ? "Remember to book everything at least two weeks in advance"
                                            : Word(step.b / 12);
  CMapObject* shape = s.PickShape(step.a);
  if (shape == nullptr && (step.b / 12) % 2 == 1) {
    s.Select({});
    if (!s.Command(command::TextBoxTool)) return false;
    CMapObject* theme = s.Pick(0);
    const CDoublePoint base = theme != nullptr ? Session::PinOf(theme) : CDoublePoint(100, 100);
    const double x = base.x + ((step.a % 5) - 2) * 70.0;
    const double y = base.y - 200.0 - ((step.a / 5) % 3) * 50.0;
    s.Drag(CDoublePoint(x, y), CDoublePoint(x + 60.0 + step.a % 40, y + 20.0));
    const bool typed = s.Editor() != nullptr;
    if (typed) s.Driver().TypeText(s.Editor(), text);
    s.CommitText();
    s.Command(command::SelectTool);
    return typed;
  }
  if (shape == nullptr) {
    if (!Rectangle(s, step)) return false;
    shape = s.PickShape(step.a);
    if (shape == nullptr) return false;
  }
  s.Select({shape});
  const HWND view = s.View()->GetSafeHwnd();
  s.View()->SetFocus();
  s.Pump();
  if (entry == 2) {
    s.Driver().TypeBurst(view, text);
    s.Pump();
    const bool typed = s.Editor() != nullptr;
    s.CommitText();
    return typed;
  }
  if (entry == 0)
    s.Driver().DoubleClick(view, s.DevicePoint(Session::PinOf(shape)));
  else
    s.Driver().PressKey(view, VK_F2);
  s.Pump();
  if (s.Editor() == nullptr) return false;
  if (atEnd) s.Driver().PressKey(s.Editor(), VK_END);
  s.Driver().TypeText(s.Editor(), text);
  s.CommitText();
  return true;
}

// Send to New Page on the topic a picks, and on odd b a second topic b
// picks selected with it (the command takes the first selected topic's
// branches), as the topic's menu gives it. A map without a central theme
// takes the new page's theme from the themes library beside the program.
inline bool SendToNewPage(Session& s, const Step& step) {
  CMapObject* topic = s.Pick(step.a, true);
  if (topic == nullptr) return false;
  CMapObject* second = step.b % 2 == 1 ? s.Pick(step.b / 2, true) : nullptr;
  s.Select({topic, second != topic ? second : nullptr});
  const CString folder = AfxGetModuleFolder();
  AfxSetModuleFolderForTesting(s.ProgramFolder().c_str());
  const bool sent = s.Command(command::SendToNewPage);
  AfxSetModuleFolderForTesting(folder);
  return sent;
}

}  // namespace steps

// The kinds every sequence draws from, weighted toward what users do most.
// A new kind goes at the end: the fuzz corpus names kinds by their place
// here, and the fixed seeds draw through this order.
inline std::vector<StepKind> DefaultStepKinds() {
  using namespace steps;
  return {
      {"AddMainTopic", 6, [](Session& s, const Step& t) { return AddWith(s, t, command::AddBranch, false); }},
      {"AddSubtopic", 6, [](Session& s, const Step& t) { return AddWith(s, t, command::AddSubtopic, false); }},
      {"AddSibling", 5, [](Session& s, const Step& t) { return AddWith(s, t, command::AddTopic, true); }},
      {"TypeText", 6, TypeText},
      {"FormatText", 2, FormatText},
      {"Delete", 2, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Delete, true); }},
      {"RemoveTopic", 2, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::RemoveTopic, true); }},
      {"DeleteSelection", 1, DeleteSelection},
      {"MoveTopic", 4, MoveTopic},
      {"CopyTopic", 1, CopyTopic},
      {"DropOnTopic", 2, DropOnTopic},
      {"MoveUp", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::MoveUp, true); }},
      {"MoveDown", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::MoveDown, true); }},
      {"Indent", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Indent, true); }},
      {"Outdent", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Outdent, true); }},
      {"AddFreeTopic", 1, [](Session& s, const Step& t) {
         s.Select({});
         if (!s.Command(command::EnterAddTopic)) return false;
         if (t.b % 2 == 0 && s.Editor() != nullptr) s.Driver().TypeText(s.Editor(), Word(t.b / 2));
         s.CommitText();
         return true;
       }},
      {"TurnIntoTheme", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::TurnIntoTheme, true); }},
      {"Undo", 2, [](Session& s, const Step&) { return s.Command(command::Undo); }},
      {"Redo", 1, [](Session& s, const Step&) { return s.Command(command::Redo); }},
      // Kinds added after the first table: the fuzz corpus numbers them from here.
      {"UnderlineOrSize", 1, [](Session& s, const Step& t) {
         return OneOfOnTopic(s, t, {command::Underline, command::FontSizeUp, command::FontSizeDown}, false);
       }},
      {"FlipOrRotate", 1, [](Session& s, const Step& t) {
         return OneOfOnTopic(s, t, {command::FlipHorizontal, command::FlipVertical, command::RotateLeft,
                                    command::RotateRight}, false);
       }},
      {"Stacking", 1, [](Session& s, const Step& t) {
         return OneOfOnTopic(s, t, {command::BringToFront, command::SendToBack, command::BringForward,
                                    command::SendBackward}, false);
       }},
      {"GroupOrUngroup", 1, GroupStep},
      {"Clipboard", 2, ClipboardStep},
      {"Duplicate", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Duplicate, true); }},
      {"ArrangeMap", 1, [](Session& s, const Step& t) { return OneOfOnMap(s, t, command::FirstArrangeMode, 5); }},
      {"BranchOrder", 1, [](Session& s, const Step& t) { return OneOfOnMap(s, t, command::FirstBranchOrder, 6); }},
      {"BranchForm", 1, [](Session& s, const Step& t) {
         CMapObject* target = s.Pick(t.a, true);
         if (target == nullptr) return false;
         s.Select({target});
         return s.Command(command::FirstBranchForm + static_cast<UINT>(t.b % 15));
       }},
      {"Numbering", 1, [](Session& s, const Step&) {
         s.Select({});
         return s.Command(command::AutoNumbering);
       }},
      {"SortBranches", 1, [](Session& s, const Step&) {
         s.Select({});
         return s.Command(command::SortBranches);
       }},
      // The kinds of the rest of the map's commands.
      {"MapStyle", 1, MapStyle},
      {"TextNote", 2, TextNote},
      {"Hyperlink", 2, Hyperlink},
      {"AddPage", 1, AddPage},
      {"DeletePage", 1, DeletePage},
      {"ReorderPages", 1, ReorderPages},
      {"Picture", 1, Picture},
      {"Preset", 2, Preset},
      {"PasteText", 1, PasteText},
      {"Rectangle", 1, Rectangle},
      {"ShapeFlipOrRotate", 1, ShapeFlipOrRotate},
      {"ShapeStacking", 1, ShapeStacking},
      {"ShapeGroup", 1, ShapeGroup},
      {"ReverseEnds", 1, ReverseEndsStep},
      {"Protection", 1, ProtectionStep},
      // A text long enough to wrap a topic into lines, or to grow a theme's
      // box: its neighbours move away, the theme's branches move out.
      {"TypeLongText", 1, [](Session& s, const Step& t) {
         CMapObject* target = s.Pick(t.a);
         if (target == nullptr) return false;
         s.Select({target});
         if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
         s.Driver().TypeText(s.Editor(), "A long text typed at once that wraps into more lines than one of its box");
         s.CommitText();
         return true;
       }},
      {"Relationship", 1, Relationship},
      {"SecondFont", 1, SecondFont},
      {"TextProperties", 1, TextProperties},
      {"FormatMap", 1, FormatMapStep},
      {"LineProperties", 1, LineProperties},
      {"FillShadow", 1, FillShadow},
      {"DocumentProperties", 1, DocumentPropertiesStep},
      {"GridProperties", 1, GridPropertiesStep},
      {"Outline", 1, OutlineStep},
      {"FindReplace", 1, FindReplaceStep},
      {"BranchWizard", 1, BranchWizardStep},
      {"SolutionMap", 1, SolutionMapStep},
      {"SymbolFromBar", 1, SymbolFromBar},
      {"LibraryItemOntoMap", 1, LibraryItemOntoMap},
      {"CentralThemeImage", 1, CentralThemeImage},
      {"TypeIntoShape", 1, TypeIntoShape},
      {"SendToNewPage", 1, SendToNewPage},
      {"RemoveSymbols", 1, RemoveSymbolsStep},
  };
}

}  // namespace round_trip
