/*
 * Runs a three-step wizard that turns a theme text or picture, a list of topics and a branch form
 * into a topic tree for a new map. The sheet's constructor publishes the target document in a
 * global that the pages read, and each page keeps its input in its own members, which outlive its
 * window. BuildTopicTree then draws on the pages in a fixed order: first the theme, then the map
 * style, then the main topics, whose master is read from that style. Without a target document the
 * tree is still built, but no style is written and no fonts are merged.
 */
#include "dialogs/CMindWizard.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/CellStates.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CTopicTree.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/AppInfo.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"

// The document the assistant works for, not owned and null when there is none. The CMindWizard
// constructor sets it and the destructor clears it, so the pages may only build objects while the
// sheet object lives.
CPlexarDoc* g_pAssistantDoc = nullptr;

namespace {

constexpr char kAssistantHelpTopic[] = "::/HelpHtml/TessivoAssistant.html#Assistant";
// The main-topic master without a target document.
constexpr int kAssistantDefaultMaster = 3;

// The top bit of the key state tells whether the key is down; the low bit is only the toggle state
// and is masked off.
bool AssistantKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// A copy of master, or null when it cannot be made.
CMapObject* AssistantClone(const CMapObject* master) {
  if (master == nullptr) return nullptr;
  // Running out of memory and framework exceptions both end as null, so callers need a single
  // test; any other exception passes through. The caller owns the copy.
  try {
    return master->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// The formula is compiled against object, so names in it such as Width or Parent are resolved from
// there. Both steps belong together: the text alone would leave the cell uncompiled.
void AssistantWriteFormula(CMapObject* object, CCell& cell, const char* text) {
  cell.SetFormula(CString(text));
  cell.CompileFormula(object);
}

// Writes the text with the character set of the user's locale, or with none given when the
// locale's set is unknown. An object whose first text block is missing or of another type stays as
// it is.
void AssistantSetText(CMapObject* object, const CString& text) {
  BYTE charset = 0;
  const bool known = GetLocaleCharset(GetUserDefaultLCID(), charset);
  if (auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0)))
    block->SetText(text, known ? &charset : nullptr, nullptr);
}

// A text that is an Internet address makes the object a link to it that a
// double click follows, unless the object brings a link of its own.
void AssistantLinkAddress(CMapObject* object, const CString& text) {
  if (object->GetHyperlink() != nullptr) return;
  // The test gets a copy, so whatever it does to its argument, the link is made from the text as
  // typed.
  CString address = text;
  if (IsHyperlinkText(address)) object->SetHyperlinkFromText(text, 3);
}

// Indexed by the step that is marked, while the control array below is indexed by the page that
// shows it. Both run in page order, 0 to 2.
constexpr UINT kStepPictures[] = {IDB_ASSIST_STEP1, IDB_ASSIST_STEP2, IDB_ASSIST_STEP3};
constexpr int kStepPictureControls[] = {IDC_ASSIST_STEP1_PICTURE, IDC_ASSIST_STEP2_PICTURE, IDC_ASSIST_STEP3_PICTURE};

// Shows the picture with step shown marked on page step's picture control.
void ShowStepPicture(CPropertyPage* page, int step, int shown) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(kStepPictures[shown])) return;
  HWND control = ::GetDlgItem(page->m_hWnd, kStepPictureControls[step]);
  if (control == nullptr) return;
  // Detaching keeps the local CBitmap from deleting the handle when it goes out of scope while the
  // control still shows it. The control answers with the picture it had before, which is deleted
  // here because nothing else would free it.
  auto* bitmapHandle = static_cast<HBITMAP>(bitmap.Detach());
  const LRESULT before = ::SendMessage(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmapHandle));
  if (before != 0 && reinterpret_cast<HBITMAP>(before) != bitmapHandle)
    ::DeleteObject(reinterpret_cast<HGDIOBJ>(before));
}

// The mouse over page step: a move shows the band under it, or the page's
// own picture; a press in another step's band goes to that step.
void StepPictureMouse(CPropertyPage* page, int step, CPoint point, bool pressed) {
  // The point is in the page's client coordinates, which is why CStepPictureStatic converts its
  // own before passing a mouse message on.
  const int band = AssistantStepAt(point.x, point.y);
  if (!pressed) {
    ShowStepPicture(page, step, band >= 0 ? band : step);
    return;
  }
  if (band >= 0 && band != step) {
    // Hovering has marked the other step's band, so the page's own picture is put back before it
    // is left; otherwise it would still show the wrong step on return.
    ShowStepPicture(page, step, step);
    if (auto* sheet = dynamic_cast<CPropertySheet*>(page->GetParent())) sheet->SetActivePage(band);
  } else if (step == 1) {
    ShowStepPicture(page, step, step);
  }
}

// Posted, not sent, because the pages call this from OnSetActive: the sheet then sets its buttons
// after the page change has run its course.
void PostWizardButtons(CPropertyPage* page, DWORD buttons) {
  if (CWnd* sheet = page->GetParent()) ::PostMessage(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}

}  // namespace

// Upper bounds are exclusive, and row 122 belongs to no band: at x 50, y 121 gives 0, y 122 gives
// -1, y 123 gives 1 and y 233 gives 2. The results double as page indexes for SetActivePage, so
// they must follow the order in which the sheet adds its pages.
int AssistantStepAt(int x, int y) {
  if (x < 10 || x >= 160) return -1;
  if (y >= 10 && y < 122) return 0;
  if (y >= 123 && y < 233) return 1;
  if (y >= 233 && y < 360) return 2;
  return -1;
}

// ---- The step pictures ----

BEGIN_MESSAGE_MAP(CStepPictureStatic, CStatic)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CStepPictureStatic::OnMouseMove(UINT flags, CPoint point) { PassOn(WM_MOUSEMOVE, flags, point); }
void CStepPictureStatic::OnLButtonDown(UINT flags, CPoint point) { PassOn(WM_LBUTTONDOWN, flags, point); }

// Moves the point from the picture's client area through screen coordinates into the page's, then
// sends the message to the page, whose own mouse handlers do the work.
void CStepPictureStatic::PassOn(UINT message, UINT flags, CPoint point) {
  CWnd* page = GetParent();
  if (page == nullptr) return;
  ClientToScreen(&point);
  page->ScreenToClient(&point);
  page->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
}

// ---- Step 1 ----

BEGIN_MESSAGE_MAP(CMindwizStep1, CPropertyPage)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, IDC_ASSIST_TOPICAL_SET, OnSetChange)
ON_CONTROL(STN_CLICKED, IDC_ASSIST_IMAGE_GRID, OnImageClick)
ON_CONTROL(BN_CLICKED, IDC_ASSIST_ADD_SET, OnAddSets)
ON_CONTROL(BN_CLICKED, IDC_ASSIST_REMOVE_SET, OnRemoveSet)
ON_CONTROL(BN_CLICKED, IDC_ASSIST_PICTURE_FILE, OnPictureFromFile)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A page shown on a template without the step picture (the solution
// assistant's first step) has no bands to point at.
void CMindwizStep1::OnMouseMove(UINT, CPoint point) {
  if (m_StepPicture.GetSafeHwnd() != nullptr) StepPictureMouse(this, 0, point, false);
}
void CMindwizStep1::OnLButtonDown(UINT, CPoint point) {
  if (m_StepPicture.GetSafeHwnd() != nullptr) StepPictureMouse(this, 0, point, true);
}

CMindwizStep1::CMindwizStep1(UINT templateId) : CPropertyPage(templateId) {}

// Covers a page whose OnDestroy did not run; after a normal close the picture is already released
// and nothing happens.
CMindwizStep1::~CMindwizStep1() {
  if (m_StepPicture.GetSafeHwnd() != nullptr) m_StepPicture.UnsubclassWindow();
}

void CMindwizStep1::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_ASSIST_THEME_TEXT, m_ThemeText);
}

// The document was published by the sheet's constructor, before any page window exists, so it can
// be handed to the picker here.
BOOL CMindwizStep1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_StepPicture.SubclassDlgItem(IDC_ASSIST_STEP1_PICTURE, this);
  m_Picker.m_pDocument = g_pAssistantDoc;
  m_Picker.Attach(this);
  return TRUE;
}

void CMindwizStep1::OnDestroy() {
  // The sets and the picture stay with the page object: the sheet's window
  // is gone before its caller asks for the tree.
  m_Picker.Detach();
  // The subclassing is undone while the control's window still exists, before the base class
  // finishes the page's destruction.
  if (m_StepPicture.GetSafeHwnd() != nullptr) m_StepPicture.UnsubclassWindow();
  CPropertyPage::OnDestroy();
}

void CMindwizStep1::OnSetChange() { m_Picker.OnSetChange(); }

void CMindwizStep1::OnImageClick() { m_Picker.TakeImage(); }

void CMindwizStep1::OnAddSets() { m_Picker.AddSets(); }

void CMindwizStep1::OnRemoveSet() { m_Picker.RemoveCurrentSet(); }

void CMindwizStep1::OnPictureFromFile() { m_Picker.PictureFromFile(); }

BOOL CMindwizStep1::OnSetActive() {
  PostWizardButtons(this, PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

// Copies the edit box into m_ThemeText before the page is left; CreateCentralTheme reads that
// member later, when the window may be gone.
LRESULT CMindwizStep1::OnWizardNext() {
  UpdateData(TRUE);
  return CPropertyPage::OnWizardNext();
}

// Makes a copy of the TextBox master with the theme's text at x, y. group is null when the box
// itself is the theme; otherwise the box is only told its group, and the caller must still add it
// as a child. Null when the master is missing or cannot be copied.
CMapObject* CMindwizStep1::CreateThemeTextBox(CMapObject* group, double x, double y) {
  CMapObject* box = AssistantClone(FindBranchTemplate("TextBox"));
  if (box == nullptr) return nullptr;
  box->SetGroup(group);
  cell_states::SetUnlessGuarded(box->m_Cells.OriginX, x);
  cell_states::SetUnlessGuarded(box->m_Cells.OriginY, y);
  if (g_pAssistantDoc != nullptr) box->SetPageContext(g_pAssistantDoc->GetActivePageContext());
  AssistantSetText(box, m_ThemeText);
  if (g_pAssistantDoc != nullptr) {
    // The box was copied from a branch master, so the fonts of that library are merged into the
    // document for it.
    CMapObjectArray merged;
    merged.Add(box);
    g_pAssistantDoc->MergeFonts(merged, GetBranchesLibraryFonts());
  }
  return box;
}

// Chooses among three forms of theme: no picture gives a plain text box, a picture with a text
// block is copied and takes the text itself, and a picture without one is grouped with a text box.
// The address test comes last so that it covers each of them. The caller owns the result, which is
// null when a copy fails.
CMapObject* CMindwizStep1::CreateCentralTheme() {
  CMapObject* picture = m_Picker.GetPicture();
  CMapObject* theme = nullptr;
  if (picture == nullptr) {
    theme = CreateThemeTextBox(nullptr, 0, 0);
  } else if (picture->GetTextBlock(0) != nullptr) {
    // The page keeps its own picture: the theme is always a copy.
    theme = AssistantClone(picture);
    if (theme != nullptr) {
      theme->SetPageContext(g_pAssistantDoc != nullptr ? g_pAssistantDoc->GetActivePageContext() : nullptr);
      AssistantSetText(theme, m_ThemeText);
    }
  } else {
    theme = CreatePictureTheme(*picture);
  }
  if (theme != nullptr) AssistantLinkAddress(theme, m_ThemeText);
  return theme;
}

// Builds a group of the picture's size with the picture and a text box in it. Both are placed at
// the middle: a picture 40 by 30 puts them at 20, 15. The group stays in a unique_ptr until the
// end, so an early return does not leak it.
CMapObject* CMindwizStep1::CreatePictureTheme(const CMapObject& picture) {
  const double w = picture.m_Cells.Width.GetValue();
  const double h = picture.m_Cells.Height.GetValue();
  auto group = std::make_unique<CGroupObject>();
  CPageContext* context = g_pAssistantDoc != nullptr ? g_pAssistantDoc->GetActivePageContext() : nullptr;
  group->SetPageContext(context);

  std::unique_ptr<CMapObject> copy(AssistantClone(&picture));
  if (copy == nullptr) return nullptr;
  cell_states::SetUnlessGuarded(copy->m_Cells.OriginX, w * 0.5);
  cell_states::SetUnlessGuarded(copy->m_Cells.OriginY, h * 0.5);
  copy->SetGroup(group.get());
  copy->SetPageContext(context);
  // From here on the group holds the picture; release keeps the local pointer from deleting it as
  // well.
  group->AddChild(copy.release());

  CMapObject* box = CreateThemeTextBox(group.get(), w * 0.5, h * 0.5);
  if (box == nullptr) return nullptr;
  group->AddChild(box);

  CShapeCellBlock& cells = group->m_Cells;
  cell_states::SetUnlessGuarded(cells.Width, w);
  cell_states::SetUnlessGuarded(cells.Height, h);
  cell_states::SetUnlessGuarded(cells.LocPinX, w / 2);
  cell_states::SetUnlessGuarded(cells.LocPinY, h / 2);
  // The values set above hold for the present size; the references tie the pin to half the width
  // and height, so it stays in the middle when the group is resized.
  cells.LocPinX.SetScaledReference(&cells.Width, 0.5);
  cells.LocPinY.SetScaledReference(&cells.Height, 0.5);

  // The control point the text box's pin follows, "Reposition Text".
  auto* row = new CControlRow;
  row->m_RowFlag = 0;
  row->m_HandleShown = 1;
  row->m_Comment = LoadText(IDS_REPOSITION_TEXT);
  cell_states::SetUnlessGuarded(row->X, w / 2);
  cell_states::SetUnlessGuarded(row->Y, h / 2);
  // A side of zero length gets no scaled reference; the formula is cleared and the cell keeps the
  // value 0 that was just set.
  if (w != 0) {
    row->X.SetScaledReference(&cells.Width, 0.5);
  } else {
    row->X.ClearFormula();
  }
  if (h != 0) {
    row->Y.SetScaledReference(&cells.Height, 0.5);
  } else {
    row->Y.ClearFormula();
  }
  group->AddControlRow(row);
  // The row just added is the last one, so the count is its number counted from 1. Reading it
  // before AddControlRow would make the formulas below name the wrong row.
  const int n = group->GetControlRowCount();
  AssistantWriteFormula(group.get(), row->XDyn, "Width*0.5");
  AssistantWriteFormula(group.get(), row->YDyn, "Height*0.5");
  // XDyn and YDyn start from the same numbers as X and Y, so the control point and its reference
  // position agree at first.
  row->XDyn.SetDouble(row->X.GetValue());
  row->YDyn.SetDouble(row->Y.GetValue());
  cell_states::SetUnlessGuarded(row->XBehaviour, 0);
  cell_states::SetUnlessGuarded(row->YBehaviour, 0);

  // Binds the text box to the control point; for row 1 the formulas read Parent.Controls.X1 and
  // Parent.Controls.Y1. This has to wait until the box has its group and the row exists, since the
  // formulas name both.
  CString formula;
  formula.Format("Parent.Controls.X%d", n);
  AssistantWriteFormula(box, box->m_Cells.OriginX, formula);
  formula.Format("Parent.Controls.Y%d", n);
  AssistantWriteFormula(box, box->m_Cells.OriginY, formula);
  // A double click edits the theme's text in place.
  group->m_DblClickAction = 2;
  return group.release();
}

// ---- Step 2 ----

BEGIN_MESSAGE_MAP(CMindwizStep2, CPropertyPage)
ON_CONTROL(BN_CLICKED, IDC_ASSIST_ADD_TOPIC, OnAddTopic)
ON_CONTROL(BN_CLICKED, IDC_ASSIST_REMOVE_TOPIC, OnRemoveTopic)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMindwizStep2::OnMouseMove(UINT, CPoint point) { StepPictureMouse(this, 1, point, false); }
void CMindwizStep2::OnLButtonDown(UINT, CPoint point) { StepPictureMouse(this, 1, point, true); }

CMindwizStep2::CMindwizStep2() : CPropertyPage(IDD) {}

BOOL CMindwizStep2::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_StepPicture.SubclassDlgItem(IDC_ASSIST_STEP2_PICTURE, this);
  return TRUE;
}

BOOL CMindwizStep2::OnSetActive() {
  PostWizardButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

// Takes two keys before the dialog handles them: Delete in the topic list removes the selection,
// and Enter in the edit box adds the topic, where it would otherwise press the wizard's default
// button. Both count only while that control has the key message.
BOOL CMindwizStep2::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && msg->message == WM_KEYDOWN && m_hWnd != nullptr) {
    if (msg->wParam == VK_DELETE && msg->hwnd == ::GetDlgItem(m_hWnd, IDC_ASSIST_TOPIC_LIST)) {
      OnRemoveTopic();
      return TRUE;
    }
    if (msg->wParam == VK_RETURN && msg->hwnd == ::GetDlgItem(m_hWnd, IDC_ASSIST_TOPIC_EDIT)) {
      OnAddTopic();
      return TRUE;
    }
  }
  return CPropertyPage::PreTranslateMessage(msg);
}

void CMindwizStep2::OnAddTopic() {
  HWND edit = ::GetDlgItem(m_hWnd, IDC_ASSIST_TOPIC_EDIT);
  // At most 1023 bytes of the edit text are taken, as the last place is for the closing zero.
  char buffer[1024] = {};
  ::GetWindowText(edit, buffer, static_cast<int>(sizeof buffer));
  const CString text(buffer);
  if (text.IsEmpty()) {
    ::MessageBeep(0);
  } else {
    // m_Topics and the list box are kept in step, entry for entry. OnRemoveTopic uses one index
    // for both, so the list must show topics in the order they were added and must not sort them.
    m_Topics.Add(text);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_ASSIST_TOPIC_LIST), LB_ADDSTRING, 0,
                  reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
  }
  ::SetFocus(edit);
  ::SendMessage(edit, EM_SETSEL, 0, -1);
  ::SendMessage(edit, EM_SCROLLCARET, 0, 0);
}

void CMindwizStep2::OnRemoveTopic() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_ASSIST_TOPIC_LIST);
  // A list box that cannot answer gives LB_ERR, which is negative and so is treated like an empty
  // selection.
  const int count = static_cast<int>(::SendMessage(list, LB_GETSELCOUNT, 0, 0));
  if (count <= 0) {
    ::MessageBeep(0);
    return;
  }
  std::vector<int> selected(static_cast<size_t>(count));
  const int got = static_cast<int>(
      ::SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(selected.data())));
  // Clamping turns an error answer of -1 into an empty selection instead of a huge size.
  selected.resize(static_cast<size_t>(std::clamp(got, 0, count)));
  std::sort(selected.begin(), selected.end());
  // Goes from the highest index down, because each removal shifts the entries after it. With 1 and
  // 3 selected, 3 goes first and 1 still names the right topic; the other way round, the old 3
  // would have become 2.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || *it >= m_Topics.GetSize()) continue;
    ::SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
    m_Topics.RemoveAt(*it);
  }
}

// Adds one topic under root for each text, in the order of the list. BuildTopicTree writes the map
// style before it calls this, since the master is looked up from the style.
void CMindwizStep2::CreateMainTopics(CTopicTreeNode* root) {
  if (root == nullptr) return;
  const int masterType =
      g_pAssistantDoc != nullptr ? g_pAssistantDoc->m_Drawing.GetMapStyle().GetTopicMaster() : kAssistantDefaultMaster;
  const char* masterName = element_type::BranchMasterName(masterType);
  const CMapObject* master = masterName != nullptr ? FindBranchTemplate(masterName) : nullptr;
  CMapObjectArray made;
  for (int i = 0; i < m_Topics.GetSize(); ++i) {
    CMapObject* topic = AssistantClone(master);
    // A missing master also ends up here, as AssistantClone answers null for null: the map then
    // has its theme and no main topics. If a later copy fails, the topics made so far stay.
    if (topic == nullptr) break;
    topic->SetPageContext(g_pAssistantDoc != nullptr ? g_pAssistantDoc->GetActivePageContext() : nullptr);
    const CString text = m_Topics.GetAt(i);
    AssistantSetText(topic, text);
    AssistantLinkAddress(topic, text);
    root->AddChild(topic);
    // Only a second list of the same pointers, so that the fonts are merged once for the whole
    // batch.
    made.Add(topic);
  }
  if (g_pAssistantDoc != nullptr && made.GetSize() > 0) g_pAssistantDoc->MergeFonts(made, GetBranchesLibraryFonts());
}

// ---- Step 3 ----

BEGIN_MESSAGE_MAP(CMindwizStep3, CPropertyPage)
ON_CONTROL(CBN_SELCHANGE, IDC_ASSIST_FORM_COMBO, OnFormChange)
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMindwizStep3::OnMouseMove(UINT, CPoint point) { StepPictureMouse(this, 2, point, false); }
void CMindwizStep3::OnLButtonDown(UINT, CPoint point) { StepPictureMouse(this, 2, point, true); }

CMindwizStep3::CMindwizStep3() : CPropertyPage(IDD) {}

void CMindwizStep3::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_ASSIST_FORM_PREVIEW, m_Preview);
}

BOOL CMindwizStep3::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_StepPicture.SubclassDlgItem(IDC_ASSIST_STEP3_PICTURE, this);
  // A preview that cannot be loaded leaves the static empty for its form.
  for (int form = 0; form < kFormCount; ++form)
    m_Previews[form].LoadBitmap(IDB_BRANCH_FORM_CURVED + static_cast<UINT>(form));
  // Works only after the base class has run the data exchange, which binds m_Preview to its
  // control; before that the call returns at once.
  ShowFormPreview();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_ASSIST_FORM_COMBO);
  if (combo == nullptr) return FALSE;
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  // The names come from two resource strings joined by a line feed and split again below. An
  // item's position is taken as the form number, so the names must stand in the same order as the
  // preview bitmaps, whose ids count up from the Curved one.
  const CString names = LoadText(IDS_FMAP_MAIN_SHAPES) + "\n" + LoadText(IDS_FMAP_MAIN_SHAPES_MORE);
  int start = 0;
  // The bound includes the length itself, so an empty last piece still becomes an item. For "A\nB"
  // the pieces start at 0 and 2, and the next start, 4, ends the loop.
  while (start <= names.GetLength()) {
    int end = names.Find('\n', start);
    if (end < 0) end = names.GetLength();
    const CString name = names.Mid(start, end - start);
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(name)));
    start = end + 1;
  }
  ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(m_BranchForm), 0);
  return TRUE;
}

BOOL CMindwizStep3::OnSetActive() {
  PostWizardButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
  return CPropertyPage::OnSetActive();
}

void CMindwizStep3::OnFormChange() {
  const int selected =
      static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, IDC_ASSIST_FORM_COMBO), CB_GETCURSEL, 0, 0));
  // With nothing selected the combo box answers a negative number, and the form chosen before is
  // kept.
  if (selected >= 0 && selected < kFormCount) m_BranchForm = selected;
  ShowFormPreview();
}

void CMindwizStep3::ShowFormPreview() {
  if (m_Preview.m_hWnd == nullptr) return;
  const int form = m_BranchForm >= 0 && m_BranchForm < kFormCount ? m_BranchForm : 0;
  // The control only borrows the handle; m_Previews goes on owning it, so OnDestroy takes it away
  // from the control before deleting the bitmaps.
  m_Preview.SetBitmap(static_cast<HBITMAP>(m_Previews[form].m_hObject));
}

void CMindwizStep3::OnDestroy() {
  // The static must not be left showing a bitmap that is gone.
  if (m_Preview.m_hWnd != nullptr) m_Preview.SetBitmap(nullptr);
  for (CBitmap& preview : m_Previews) preview.DeleteObject();
  CPropertyPage::OnDestroy();
}

// ---- The sheet ----

BEGIN_MESSAGE_MAP(CMindWizard, CPropertySheet)
ON_COMMAND(IDHELP, OnSheetHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CMindWizard::CMindWizard(CWnd* parent, int startPage, CDocument* document)
    : CPropertySheet(static_cast<LPCTSTR>(LoadText(IDS_ASSISTANT_CAPTION)), parent, static_cast<UINT>(startPage)),
      m_Step1(kThemeTemplate),
      m_pTarget(dynamic_cast<CPlexarDoc*>(document)) {
  // A document of another type leaves m_pTarget null, and the assistant then works without a
  // target. The global is set before the pages are added, as they read it when their windows open.
  g_pAssistantDoc = m_pTarget;
  // The pages are members of the sheet, and their order here gives the indexes that
  // AssistantStepAt answers.
  AddPage(&m_Step1);
  AddPage(&m_Step2);
  AddPage(&m_Step3);
  SetWizardMode();
  if (m_pTarget != nullptr) {
    const int form = m_pTarget->m_Drawing.GetMapStyle().topic_shape.Get();
    // Starts from the map's present form; a value outside the list of forms falls back to 0, so
    // the combo box and preview have something to show.
    m_Step3.m_BranchForm = form >= 0 && form < CMindwizStep3::kFormCount ? form : 0;
  }
}

// The global is cleared only if it still names this sheet's document, so an assistant opened since
// for another document keeps its own.
CMindWizard::~CMindWizard() {
  // The window goes before the pages it shows.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  // Nothing may reach the document through the assistant once it is gone.
  if (g_pAssistantDoc == m_pTarget) g_pAssistantDoc = nullptr;
}

// Collects the pages' input into a tree that the caller owns. The theme comes first: if it cannot
// be made, the function returns before the document's style is touched.
CTopicTree* CMindWizard::BuildTopicTree() {
  CMapObject* theme = m_Step1.CreateCentralTheme();
  // A map needs its theme: without the TextBox master nothing is built.
  if (theme == nullptr) return nullptr;
  auto* tree = new CTopicTree(theme);
  if (m_pTarget != nullptr) {
    CMapStyle& style = m_pTarget->m_Drawing.GetMapStyle();
    // The form is kept in a local because SetBuiltIn may overwrite topic_shape, and it is written
    // back afterwards.
    const int form = m_Step3.m_BranchForm;
    style.topic_shape.Assign(form);
    // Forms 3 to 5 set the sub-shape to 1, others to 0: form 4 gives 1, form 2 gives 0. A built-in
    // style, where the form has one, is applied after this.
    style.sub_shape.Assign(form >= 3 && form <= 5 ? 1 : 0);
    const int builtIn = AssistantBuiltInStyle(style.topic_shape.Get());
    if (builtIn >= 0) {
      style.SetBuiltIn(builtIn);
      // The form the user chose stays the map's: the "Default" style that
      // Curved fills would otherwise give straight branches.
      style.topic_shape.Assign(form);
    }
  }
  m_Step2.CreateMainTopics(tree->GetRoot());
  return tree;
}

void CMindWizard::OnSheetHelp() {
  // Without an application object the request is dropped.
  if (IPlexarApplication* app = GetPlexarApplication()) app->OpenHelpFile(kAssistantHelpTopic);
}

LRESULT CMindWizard::OnHelpInfo(WPARAM, LPARAM) {
  // Help asked for with Shift, Ctrl or Alt held goes to the default handling; otherwise the
  // assistant's topic opens and TRUE marks the message as handled.
  if (AssistantKeyHeld(VK_SHIFT) || AssistantKeyHeld(VK_CONTROL) || AssistantKeyHeld(VK_MENU)) return Default();
  OnSheetHelp();
  return TRUE;
}
