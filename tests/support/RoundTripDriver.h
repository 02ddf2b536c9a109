// The round-trip harness over the map's own commands: a step list (drawn
// from a seeded generator, or from a fuzzer's bytes) is played into a map
// document through the entry points the view and its command handlers use,
// and the document must then undo back to its first bytes, redo to its last,
// save, open and save again to the same bytes and model, and have turned no
// cell into an error. A failing list shrinks itself to the steps that still
// fail. Later issues add their commands as step kinds at the end of the
// table (the fuzz target numbers kinds by their place in it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RoundTripSession.h"
#include "tests/support/CommandState.h"

namespace round_trip {

// One user action: its kind by name, and two numbers the kind reads as it
// likes (which topic, which variant). Targets are picked modulo what the
// document holds when the step runs, so that any list stays playable when
// steps before it are dropped; a step with nothing to act on does nothing.
struct Step {
  std::string kind;
  int a = 0;
  int b = 0;
  bool operator==(const Step& other) const { return kind == other.kind && a == other.a && b == other.b; }
};
using Steps = std::vector<Step>;

// As a C++ initialiser, for pasting into a regression test.
inline std::string Describe(const Steps& steps) {
  std::ostringstream out;
  out << "{";
  for (std::size_t i = 0; i < steps.size(); ++i)
    out << (i > 0 ? ", " : "") << "{\"" << steps[i].kind << "\", " << steps[i].a << ", " << steps[i].b << "}";
  out << "}";
  return out.str();
}

// The fields of the native bytes that legitimately differ between two saves
// of the same user-visible document, each set to a fixed value while the
// bytes are taken:
//  - a page's highest object id: an undone addition keeps the ids it used,
//    so that ids are never handed out twice.
inline const std::vector<const char*>& MaskedFields() {
  static const std::vector<const char*> fields = {"page highest object id"};
  return fields;
}

// The native bytes with the masked fields fixed.
inline Bytes MaskedBytes(CPlexarDoc& document) {
  CDrawing& drawing = document.m_Drawing;
  std::vector<int> highest;
  for (int p = 0; p < drawing.GetPageCount(); ++p) {
    highest.push_back(drawing.GetPage(p)->GetHighestObjectId());
    drawing.GetPage(p)->SetHighestObjectId(0);
  }
  Bytes bytes = NativeBytes(document);
  for (int p = 0; p < drawing.GetPageCount(); ++p) drawing.GetPage(p)->SetHighestObjectId(highest[static_cast<std::size_t>(p)]);
  return bytes;
}

// What the Parts set outside the undo step, so that Undo rightly leaves it
// changed: the undo comparison takes the start's bytes with these as they
// were at the start (the redo and reopen comparisons take them as they are).
//  - the drawing's default line and fill formats: a line or fill preset
//    makes its value the default for objects drawn afterwards, and only
//    its change to the selected objects is one undo step.
//  - the drawing's default text formats (character, paragraph, text box):
//    a format command leaves the format it applied as the one new text
//    takes, a setting like a tool's that no undo record holds.
//  - the document properties the Document Properties sheet applies (the
//    summary texts, snap, background, printing): settings of the
//    document, never an undo step.
//  - the map view's grid (spacings, origin and switches): Grid Properties
//    sets it on the view, never as an undo step.
inline const std::vector<const char*>& NotUndoneFields() {
  static const std::vector<const char*> fields = {"drawing default line and fill formats",
                                                  "drawing default text formats", "document properties",
                                                  "map view grid"};
  return fields;
}

struct NotUndoneValues {
  CLineFormat line;
  CFillFormat fill;
  CCharRun character;
  CParaRun paragraph;
  CTextBlockCells box;
  CString summary[5];
  double snap = 0.0;
  COLORREF background = 0;
  BOOL defaultBackground = TRUE;
  CPrintSettings print;
  BYTE printSize = 0;
  BYTE printSizeCount = 0;
  double rulers[4] = {};
  int gridSwitches[4] = {};

  static CPlexarView* ViewOf(CPlexarDoc& document) {
    POSITION position = document.GetFirstViewPosition();
    return position != nullptr ? dynamic_cast<CPlexarView*>(document.GetNextView(position)) : nullptr;
  }
  static NotUndoneValues Of(CPlexarDoc& document) {
    const CDrawing& drawing = document.m_Drawing;
    NotUndoneValues values;
    values.line = drawing.m_DefaultLine;
    values.fill = drawing.m_DefaultFill;
    values.character = drawing.m_DefaultCharRun;
    values.paragraph = drawing.m_DefaultParaRun;
    values.box = drawing.m_DefaultTextBlock;
    values.summary[0] = drawing.GetTitle();
    values.summary[1] = drawing.GetSubject();
    values.summary[2] = drawing.GetAuthor();
    values.summary[3] = drawing.GetCompany();
    values.summary[4] = drawing.GetDescription();
    values.snap = drawing.SnapSettings;
    values.background = document.m_BackgroundColor;
    values.defaultBackground = document.m_DefaultBackground;
    values.print = document.m_PrintSettings;
    values.printSize = drawing.PrintSize;
    values.printSizeCount = drawing.m_PrintSizeCount;
    if (CPlexarView* view = ViewOf(document)) {
      std::copy(std::begin(view->m_rulerValues), std::end(view->m_rulerValues), values.rulers);
      std::copy(std::begin(view->m_gridSwitches), std::end(view->m_gridSwitches), values.gridSwitches);
    }
    return values;
  }
  void PutInto(CPlexarDoc& document) const {
    CDrawing& drawing = document.m_Drawing;
    drawing.m_DefaultLine = line;
    drawing.m_DefaultFill = fill;
    drawing.m_DefaultCharRun = character;
    drawing.m_DefaultParaRun = paragraph;
    drawing.m_DefaultTextBlock = box;
    drawing.SetTitleProperty(summary[0]);
    drawing.SetSubject(summary[1]);
    drawing.SetAuthor(summary[2]);
    drawing.SetCompany(summary[3]);
    drawing.SetDescription(summary[4]);
    drawing.SnapSettings = snap;
    document.m_BackgroundColor = background;
    document.m_DefaultBackground = defaultBackground;
    document.m_PrintSettings = print;
    drawing.PrintSize = printSize;
    drawing.m_PrintSizeCount = printSizeCount;
    if (CPlexarView* view = ViewOf(document)) {
      std::copy(std::begin(rulers), std::end(rulers), view->m_rulerValues);
      std::copy(std::begin(gridSwitches), std::end(gridSwitches), view->m_gridSwitches);
    }
  }
};

inline std::string FirstByteDifference(const Bytes& expected, const Bytes& actual) {
  if (expected == actual) return "";
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::ostringstream out;
  out << "sizes " << expected.size() << " and " << actual.size() << ", first difference at byte " << at;
  auto around = [&](const Bytes& bytes) {
    std::ostringstream hex;
    for (std::size_t i = at >= 8 ? at - 8 : 0; i < bytes.size() && i < at + 16; ++i) {
      char text[4];
      std::snprintf(text, sizeof text, "%02x ", bytes[i]);
      hex << (i == at ? "|" : "") << text;
    }
    return hex.str();
  };
  out << "\n  expected: " << around(expected) << "\n  actual:   " << around(actual);
  return out.str();
}

class Session;

// A kind of step: its name, how often the generator picks it (what users
// do most weighs most), and what it does; apply answers false when the
// step found nothing to act on or its command was not enabled.
struct StepKind {
  std::string name;
  int weight = 1;
  std::function<bool(Session&, const Step&)> apply;
};

// One document in the map window, the steps played into it and the
// checks after them.
class Session {
 public:
  explicit Session(MapWindow& window) : m_window(window) {}
  ~Session() { Close(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- The document ----
  // A new map with one topic on its page, an empty undo list and an undo depth that holds any sequence the harness
  // plays; false when the window could not make it.
  bool Open() {
    Close();
    m_document = m_window.OpenMap(&m_view);
    if (m_document == nullptr || m_view == nullptr) return false;
    CPlexarView* view = m_view;
    if (CChildFrame* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame())) {
      frame->ShowWindow(SW_SHOWNORMAL);
      frame->MoveWindow(0, 0, 1000, 760);
      frame->RecalcLayout();
    }
    if (Operations() == nullptr || Root() == nullptr) return false;
    // The map's first topic, as Enter puts one on the empty page. It comes
    // before the start: undoing a page back to empty is a fault of its own
    // (see the report) that would hide every other.
    m_view->SendMessage(WM_COMMAND, kEnterAddTopicCommand, 0);
    Pump();
    if (Editor() != nullptr) Driver().TypeText(Editor(), "Central idea");
    CommitText();
    m_view->ClearSelection(-1);
    m_view->OnViewWholeMap();
    Pump();
    Undo()->Clear();
    Undo()->SetUndoDepth(MaxUndoDepth);
    m_document->SetModifiedFlag(FALSE);
    return true;
  }
  void Close() {
    if (m_document == nullptr) return;
    if (m_view != nullptr && m_view->m_pEditedShape != nullptr) m_view->EndTextEdit(FALSE, FALSE);
    if (m_view != nullptr) m_view->ClearSelection(-1);
    CloseOutlineViews();
    m_window.CloseAll();
    m_document = nullptr;
    m_view = nullptr;
  }

  CPlexarDoc* Document() { return m_document; }
  CPlexarView* View() { return m_view; }
  // Shows each page once and comes back: a page is worked out when it is
  // first shown, and every page of a played document was.
  void ShowEveryPage(CPlexarDoc& document) {
    POSITION position = document.GetFirstViewPosition();
    auto* view = position != nullptr ? dynamic_cast<CPlexarView*>(document.GetNextView(position)) : nullptr;
    if (view == nullptr) return;
    const int shown = view->m_nCurPage;
    for (int p = 0; p < document.m_Drawing.GetPageCount(); ++p) view->GoToPage(p);
    view->GoToPage(shown);
    Pump();
  }

  UiTestDriver& Driver() { return m_window.Driver(); }
  FrameServices& Frame() { return m_window.Frame(); }
  CWnd* MainWindow() { return m_window.MainWindow(); }
  // The document's outline window, null while none is open.
  COutlineView* OutlineView() {
    for (POSITION position = m_document->GetFirstViewPosition(); position != nullptr;)
      if (auto* outline = dynamic_cast<COutlineView*>(m_document->GetNextView(position))) return outline;
    return nullptr;
  }
  // Closes the document's outline windows as their close boxes do; they go
  // before the map's window, whose tear-down they need.
  void CloseOutlineViews() {
    while (COutlineView* outline = OutlineView()) {
      if (outline->IsEditingText() && outline->GetGrid() != nullptr) outline->GetGrid()->EndEdit();
      outline->GetParentFrame()->SendMessage(WM_CLOSE);
      Pump();
      if (OutlineView() == outline) outline->GetParentFrame()->DestroyWindow();
    }
  }
  const std::string& PicturePath() const { return m_window.m_PicturePath; }
  const std::string& ProgramFolder() const { return m_window.m_ProgramFolder; }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  CMapOperations* Operations() { return m_view != nullptr ? m_view->m_pMapOperations : nullptr; }
  CGroupObject* Root() { return m_view != nullptr ? m_view->m_pRootGroup : nullptr; }
  void Pump() { Driver().Pump(); }
  static constexpr UINT kUndoCommand = 57643;
  static constexpr UINT kRedoCommand = 57644;

  // ---- What steps act on ----
  // The topics of the shown page, central themes first, each followed by
  // its sub-tree in branch order.
  std::vector<CMapObject*> Topics() {
    std::vector<CMapObject*> topics;
    CGroupObject* root = Root();
    if (root == nullptr) return topics;
    std::vector<CMapObject*> all;
    CollectMembers(root, all);
    for (CMapObject* object : all)
      if (element_type::IsCentralTheme(object->GetElementType())) AddTree(object, topics);
    // Topics no theme reaches (a detached branch) come last.
    for (CMapObject* object : all)
      if (object->IsBranchTopic() && std::find(topics.begin(), topics.end(), object) == topics.end())
        topics.push_back(object);
    return topics;
  }
  // The topic a step's number picks, null when there is none. skipThemes
  // picks among the branch topics only.
  CMapObject* Pick(int number, bool skipThemes = false) {
    std::vector<CMapObject*> topics = Topics();
    if (skipThemes)
      topics.erase(std::remove_if(topics.begin(), topics.end(),
                                  [](CMapObject* t) { return !t->IsBranchTopic(); }),
                   topics.end());
    if (topics.empty()) return nullptr;
    return topics[static_cast<std::size_t>(number) % topics.size()];
  }
  // The free shapes of the shown page (rectangles, pictures and groups of
  // them: the figures the arranging commands act on), in stacking order.
  std::vector<CMapObject*> Shapes() {
    std::vector<CMapObject*> shapes;
    CGroupObject* root = Root();
    for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i) {
      CMapObject* member = root->GetMember(i);
      if (member != nullptr && member->GetElementType() == 0 && !member->IsBranchTopic()) shapes.push_back(member);
    }
    return shapes;
  }
  CMapObject* PickShape(int number) {
    std::vector<CMapObject*> shapes = Shapes();
    return shapes.empty() ? nullptr : shapes[static_cast<std::size_t>(number) % shapes.size()];
  }
  // As a click and Shift+clicks would leave it.
  void Select(const std::vector<CMapObject*>& objects) {
    m_view->ClearSelection(-1);
    for (CMapObject* object : objects)
      if (object != nullptr) m_view->AddToSelection(object, 1, 1);
  }

  // ---- How steps act ----
  // The command as a menu item sends it, when its update handler enables
  // it; false when it does not.
  bool Command(UINT id) {
    if (!CommandEnabled(m_view, id)) return false;
    m_view->SendMessage(WM_COMMAND, id, 0);
    Pump();
    return true;
  }
  // The in-place editor's window, null while no text is open.
  HWND Editor() {
    return m_view->m_pEditedShape != nullptr && m_view->m_pTextEditor != nullptr ? m_view->m_pTextEditor->GetSafeHwnd()
                                                                                  : nullptr;
  }
  // Ends an open text edit keeping its text, as a click elsewhere does.
  void CommitText() {
    if (m_view->m_pEditedShape != nullptr) m_view->EndTextEdit(TRUE, FALSE);
    Pump();
  }
  // The device point of a page point in the view.
  POINT DevicePoint(const CDoublePoint& page) { return m_view->GetPageContext()->PageToDevicePoint(page); }
  // The page point of a topic's pin.
  static CDoublePoint PinOf(CMapObject* object) {
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(object->m_Cells.LocPinX.GetValue(), object->m_Cells.LocPinY.GetValue()));
    return page;
  }
  // The page point in the middle of a topic's box, where a user takes hold
  // of it or drops onto it (its pin is where its branch leaves its parent,
  // shared with its siblings); the pin for other objects.
  static CDoublePoint BodyOf(CMapObject* object) {
    CDoubleRect box(0, 0, 0, 0);
    object->GetBranchGeometry(box);
    if (box.left == box.right && box.top == box.bottom) return PinOf(object);
    return CDoublePoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  // A left-button drag through the view's window, from one page point to
  // another in a few movements, with the keys held (MK_CONTROL copies).
  void Drag(const CDoublePoint& from, const CDoublePoint& to, UINT keys = 0) {
    const HWND window = m_view->GetSafeHwnd();
    const POINT start = DevicePoint(from);
    const POINT end = DevicePoint(to);
    Driver().MouseMove(window, start, keys);
    Driver().MouseDown(window, start, UiTestDriver::Button::Left, keys);
    Pump();
    for (int i = 1; i <= 4; ++i) {
      const POINT at{start.x + (end.x - start.x) * i / 4, start.y + (end.y - start.y) * i / 4};
      Driver().MouseMove(window, at, MK_LBUTTON | keys);
      Pump();
    }
    Driver().MouseUp(window, end, UiTestDriver::Button::Left, keys);
    Pump();
  }

  // ---- Playing and checking ----
  std::vector<StepKind>& Kinds() { return m_kinds; }
  const StepKind* FindKind(const std::string& name) const {
    for (const StepKind& kind : m_kinds)
      if (kind.name == name) return &kind;
    return nullptr;
  }

  // What went wrong in a played sequence: the check that failed and why;
  // an empty check when all passed.
  struct Failure {
    std::string check;
    std::string detail;
    bool Failed() const { return !check.empty(); }
  };

  // What each step of the last Run did: found nothing to act on (or its
  // command was not enabled), acted and changed the saved bytes, or acted
  // and changed nothing, which for most kinds is a step that missed.
  enum class StepEffect { NotApplied, Changed, Unchanged };
  const std::vector<StepEffect>& Effects() const { return m_effects; }

  // Opens a new document, plays steps into it and runs the checks.
  Failure Run(const Steps& steps) {
    Failure failure = Play(steps);
    if (!failure.Failed()) failure = Check();
    Close();
    return failure;
  }

  // Opens a new document and plays steps into it, noting what each did;
  // the document stays open for the caller to look at.
  Failure Play(const Steps& steps) {
    if (!Open()) return {"open", "the map window could not make its document"};
    m_start = MaskedBytes(*m_document);
    m_startNotUndone = NotUndoneValues::Of(*m_document);
    m_startModel = DumpModel(*m_document);
    m_startErrors = ErrorCells(*m_document);
    m_effects.clear();
    Bytes before = m_start;
    for (const Step& step : steps) {
      const StepKind* kind = FindKind(step.kind);
      if (kind == nullptr) return {"step", "no step kind \"" + step.kind + "\""};
      const bool applied = kind->apply(*this, step);
      CommitText();
      Bytes after = MaskedBytes(*m_document);
      m_effects.push_back(!applied ? StepEffect::NotApplied
                                   : after != before ? StepEffect::Changed : StepEffect::Unchanged);
      before = std::move(after);
    }
    return {};
  }

 private:
  static void CollectMembers(CMapObject* group, std::vector<CMapObject*>& out) {
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      CMapObject* member = group->GetMember(i);
      if (member == nullptr) continue;
      out.push_back(member);
      if (!member->IsBranchTopic() && !element_type::IsCentralTheme(member->GetElementType()))
        CollectMembers(member, out);
    }
  }
  static void AddTree(CMapObject* topic, std::vector<CMapObject*>& out) {
    if (std::find(out.begin(), out.end(), topic) != out.end()) return;
    out.push_back(topic);
    for (int i = 0; i < topic->m_Children.GetSize(); ++i) AddTree(topic->m_Children[i], out);
  }

 public:
  // Undo as far as the list goes; false when an Undo left the position
  // where it was.
  bool UndoAll() {
    while (Undo()->GetPosition() >= 0) {
      const int before = Undo()->GetPosition();
      m_view->SendMessage(WM_COMMAND, kUndoCommand, 0);
      Pump();
      if (Undo()->GetPosition() >= before) return false;
    }
    return true;
  }

 private:
  // Redo up to the position the steps ended at: steps an Undo step took
  // back stay undone, as they were at the end.
  bool RedoAll(int endPosition) {
    while (Undo()->GetPosition() < endPosition) {
      const int before = Undo()->GetPosition();
      m_view->SendMessage(WM_COMMAND, kRedoCommand, 0);
      Pump();
      if (Undo()->GetPosition() <= before) return false;
    }
    return true;
  }

  Failure Check() {
    const Bytes& start = m_start;
    const std::vector<std::string>& startErrors = m_startErrors;
    CommitText();
    m_view->ClearSelection(-1);
    const Bytes end = MaskedBytes(*m_document);
    const std::string endModel = DumpModel(*m_document);
    const int endPosition = Undo()->GetPosition();

    // (4) No cell turned into an error that was not one.
    for (const std::string& cell : ErrorCells(*m_document))
      if (std::find(startErrors.begin(), startErrors.end(), cell) == startErrors.end())
        return {"error cell", "cell " + cell + " shows #ERROR!"};

    // (1) Undo to the start gives the start's bytes.
    if (!UndoAll()) return {"undo", "an Undo did not step back"};
    const NotUndoneValues endNotUndone = NotUndoneValues::Of(*m_document);
    m_startNotUndone.PutInto(*m_document);
    const Bytes undone = MaskedBytes(*m_document);
    endNotUndone.PutInto(*m_document);
    if (undone != start) {
      const std::string difference = FirstDifference(m_startModel, DumpModel(*m_document));
      return {"undo bytes", FirstByteDifference(start, undone) + (difference.empty() ? "" : "\n" + difference)};
    }

    // (2) Redo to the end gives the end's bytes and model.
    if (!RedoAll(endPosition)) return {"redo", "a Redo did not step forward"};
    const Bytes redone = MaskedBytes(*m_document);
    if (redone != end) {
      const std::string difference = FirstDifference(endModel, DumpModel(*m_document));
      return {"redo bytes", FirstByteDifference(end, redone) + (difference.empty() ? "" : "\n" + difference)};
    }
    // (3) Save, open, save: the same bytes and the same model.
    {
      ScratchFolder scratch;
      CPlexarDoc* reopened = m_window.OpenFile(WriteFile(NativeBytes(*m_document), scratch));
      if (reopened == nullptr) return {"reopen", "the saved document did not open"};
      ShowEveryPage(*reopened);
      const std::string difference = FirstDifference(endModel, DumpModel(*reopened));
      const Bytes again = MaskedBytes(*reopened);
      reopened->OnCloseDocument();
      Pump();
      if (!difference.empty()) return {"reopen model", difference};
      if (again != end) return {"reopen bytes", FirstByteDifference(end, again)};
    }

    return {};
  }

  static constexpr UINT kEnterAddTopicCommand = 33422;

  MapWindow& m_window;
  CPlexarDoc* m_document = nullptr;
  CPlexarView* m_view = nullptr;
  std::vector<StepKind> m_kinds;
  std::vector<StepEffect> m_effects;
  Bytes m_start;
  NotUndoneValues m_startNotUndone;
  std::string m_startModel;
  std::vector<std::string> m_startErrors;
};

// ---- Steps from a seed or from bytes ----

// length steps drawn by weight from the session's kinds.
inline Steps Generate(const std::vector<StepKind>& kinds, std::uint32_t seed, int length) {
  std::mt19937 random(seed);
  std::vector<int> weights;
  for (const StepKind& kind : kinds) weights.push_back(kind.weight);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  std::uniform_int_distribution<int> number(0, 255);
  Steps steps;
  for (int i = 0; i < length; ++i) {
    const StepKind& kind = kinds[static_cast<std::size_t>(pick(random))];
    const int a = number(random);
    steps.push_back({kind.name, a, number(random)});
  }
  return steps;
}

// Three bytes a step: the kind's place in the table, then a and b.
inline Steps FromBytes(const std::vector<StepKind>& kinds, const std::uint8_t* data, std::size_t size,
                       std::size_t most) {
  Steps steps;
  for (std::size_t i = 0; i + 3 <= size && steps.size() < most; i += 3)
    steps.push_back({kinds[data[i] % kinds.size()].name, data[i + 1], data[i + 2]});
  return steps;
}

inline std::vector<std::uint8_t> ToBytes(const std::vector<StepKind>& kinds, const Steps& steps) {
  std::vector<std::uint8_t> bytes;
  for (const Step& step : steps) {
    std::size_t index = 0;
    while (index < kinds.size() && kinds[index].name != step.kind) ++index;
    bytes.push_back(static_cast<std::uint8_t>(index));
    bytes.push_back(static_cast<std::uint8_t>(step.a));
    bytes.push_back(static_cast<std::uint8_t>(step.b));
  }
  return bytes;
}

// The shortest list found that still fails the same check: chunks of
// halving size are dropped while the failure stays, then single steps.
inline Steps Minimise(Session& session, Steps steps, const std::string& check) {
  auto stillFails = [&](const Steps& candidate) { return session.Run(candidate).check == check; };
  for (std::size_t chunk = std::max<std::size_t>(steps.size() / 2, 1); chunk >= 1; chunk /= 2) {
    bool dropped = true;
    while (dropped) {
      dropped = false;
      for (std::size_t at = 0; at < steps.size();) {
        Steps candidate = steps;
        candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(at),
                        candidate.begin() + static_cast<std::ptrdiff_t>(std::min(steps.size(), at + chunk)));
        if (stillFails(candidate)) {
          steps = std::move(candidate);
          dropped = true;
        } else {
          at += chunk;
        }
      }
    }
    if (chunk == 1) break;
  }
  return steps;
}

}  // namespace round_trip
