// Reading the masters description and building each master on a scratch
// page, so that the stored values are the ones its formulas give.
#include "tools/masters/MasterScript.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "document/LoadText.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/CStartRow.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "resources/resource.h"

namespace {

// Formulas read values that other formulas give; evaluating every formula
// this many times in the order written lets each chain of the description
// settle (no chain of a master is longer).
constexpr int EvaluationPasses = 8;

// A formula waits here until its master is complete, because it may name cells of objects opened
// further down the description. The owner is the object whose scope the formula is compiled in,
// and the line is where an error is reported. The pointers are borrowed from the master being
// built, so the list must be emptied before the next master starts.
struct Formula {
  CCell* cell;
  CMapObject* owner;
  int line;
};

// One line cut into words: blanks separate, a word in double quotes keeps
// its blanks.
std::vector<std::string> Words(const std::string& line, const std::string& file, int number) {
  // A quote counts only at the start of a word. So cell Width "a b" gives three words, while a
  // quote inside an unquoted word is an ordinary character and a blank still ends that word. A
  // formula therefore has to be written without blanks.
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) throw MasterScriptError(file, number, "unterminated text");
      // The quotes stay on the word so that Quoted can later tell a text from a bare word.
      words.push_back(line.substr(i, close - i + 1));
      i = close + 1;
      continue;
    }
    const std::size_t end = line.find_first_of(" \t\r", i);
    words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end == std::string::npos ? line.size() : end;
  }
  return words;
}

// These characters decide where a $ name ends, and the longest run is taken: $W/2 looks up W, but
// $W2 looks up W2.
bool IsName(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Runs the description one statement at a time. Line fills the innermost open object and collects
// its formulas; the end that closes the outermost object calls FinishMaster, which settles the
// formulas, checks the result and hands it to the library. Masters are appended as they are
// finished, so when a later statement throws, the library keeps those already built.
class Builder {
 public:
  // One page serves all masters in turn. Each master, and the copy made to check it, must be off
  // the root group again before the next is put there, since removal takes the last member.
  Builder(std::string file, CShapeLibrary& library) : m_file(std::move(file)), m_library(library) {
    m_page = new CMapPage;
    m_page->SetRootGroup(new CGroupObject);
    m_drawing.AddPage(m_page);
    m_context.SetDrawing(&m_drawing);
    m_context.SetCurrentPage(m_page);
    m_page->GetRootGroup()->SetPageContext(&m_context);
  }

  void Line(const std::string& raw, int number) {
    // Fail reports m_line, so it is set before anything on the line can throw.
    m_line = number;
    const std::size_t first = raw.find_first_not_of(" \t\r");
    // A # marks a comment only as the first character that is not blank; further along it belongs
    // to the statement.
    if (first == std::string::npos || raw[first] == '#') return;
    // Names are expanded before the line is cut, so one define may supply several words, and a $
    // inside quotes is expanded too.
    const std::vector<std::string> w = Words(Expand(raw.substr(first)), m_file, number);
    const std::string& verb = w[0];
    if (verb == "define") {
      Need(w, 3);
      // The value is taken from the raw line and kept unexpanded. A name inside it is looked up
      // when the define is used, so it may be defined later, and defining a name again changes the
      // lines that follow.
      m_defines[w[1]] = Rest(raw, 2);
    } else if (verb == "font") {
      Need(w, 4);
      const int id = Int(w[1]);
      const CString face = Quoted(w[3]).c_str();
      // Masters of one library are cloned together with those of the
      // others (a number mark from Branches onto a symbol's topic): Arial
      // is the same id in all of them.
      if (face == "Arial" && id != 0) Fail("Arial is font 0 in every built-in library");
      if (!m_library.m_FontTable.Insert(static_cast<WORD>(id), CFontEntry(face, Int(w[2]), 0)))
        Fail("font id given twice");
      // The scratch drawing measures text with the same faces, in the same
      // order, so that a run's font number means one face in both.
      m_drawing.GetFontTable().Add(CFontEntry(face, Int(w[2]), 0));
    } else if (verb == "master") {
      Need(w, 4);
      if (!m_open.empty() || m_pendingName.size() != 0) Fail("master inside another master");
      // A name with blanks is written in double quotes.
      m_pendingName = w[1].front() == '"' ? Quoted(w[1]) : w[1];
      if (m_pendingName.empty()) Fail("a master needs a name");
      m_pendingType = Int(w[2]);
      m_masterLine = number;
      m_pendingPrompt = Quoted(w[3]);
    } else if (verb == "title") {
      Need(w, 2);
      m_library.m_Title = Quoted(w[1]).c_str();
    } else if (verb == "type") {
      Need(w, 2);
      // The outermost object already has the type from its master statement; this replaces it, or
      // gives a type to a member.
      Current()->SetElementType(Int(w[1]));
    } else if (verb == "lock") {
      Need(w, 2);
      const int bits = Int(w[1]);
      // Templates are cloned and then deleted, turned and flipped with the
      // topics they belong to.
      if ((bits & (LockDelete | LockRotate | LockFlipX | LockFlipY)) != 0 || bits < 0)
        Fail("a master is never locked against delete, rotation or flips");
      // Bits add up over several lock statements; none of them clears an earlier one.
      Current()->m_Protection |= bits;
    } else if (verb == "action") {
      Need(w, 2);
      Current()->m_DblClickAction = Int(w[1]);
    } else if (verb == "scaled") {
      Need(w, 4);
      CCell* cell = CellNamed(w[1]);
      CCell* base = CellNamed(w[2]);
      cell->SetScaledReference(base, Double(w[3]));
      // The reference is set without going through Assign, so the cell has to be listed here by
      // hand to be compiled and evaluated with the others.
      m_formulas.push_back({cell, Current(), m_line});
    } else if (verb == "name") {
      Need(w, 2);
      Current()->SetExtra(&CMapObjectExtras::m_DblClickText, Quoted(w[1]).c_str());
    } else if (verb == "figure") {
      // A figure that covers its whole group and draws in its frame.
      Assign(&Current()->m_Cells.Width, "=Parent.Width");
      Assign(&Current()->m_Cells.Height, "=Parent.Height");
      for (CCell* cell : {&Current()->m_Cells.LocPinX, &Current()->m_Cells.LocPinY, &Current()->m_Cells.OriginX,
                          &Current()->m_Cells.OriginY})
        Assign(cell, "0");
    } else if (verb == "textcontrol") {
      TextControl();
    } else if (verb == "group" || verb == "shape") {
      // The outermost group or shape opened after a master statement becomes the master itself.
      // The master statement has no end of its own: master, group, shape, end, end is a complete
      // master with one member.
      Open(verb == "group" ? static_cast<CMapObject*>(new CGroupObject) : new CShapeObject,
           w.size() > 1 && w[1] == "1d");
    } else if (verb == "end") {
      Close();
    } else if (verb == "cell") {
      Need(w, 3);
      Assign(CellNamed(w[1]), w[2]);
    } else if (verb == "control") {
      Need(w, 3);
      CControlRow* row = CMapObject::CreateControlRow();
      Current()->AddControlRow(row);
      Assign(&row->X, w[1]);
      Assign(&row->Y, w[2]);
      if (w.size() >= 5) {
        // The drag cells are set only when both are given; with X and Y alone they keep what
        // CreateControlRow gave them.
        Assign(&row->XDyn, w[3]);
        Assign(&row->YDyn, w[4]);
      }
    } else if (verb == "line") {
      Need(w, 4);
      Current()->m_LinePattern = Int(w[1]);
      Current()->m_LineWeight = Int(w[2]);
      Current()->m_LineColor = static_cast<BYTE>(Int(w[3]));
    } else if (verb == "fill") {
      Need(w, 4);
      Current()->m_FillPattern = Int(w[1]);
      Current()->FillForegnd.SetValue(static_cast<BYTE>(Int(w[2])));
      Current()->m_FillPatColor = static_cast<BYTE>(Int(w[3]));
    } else if (verb == "display") {
      Need(w, 2);
      const int flags = Int(w[1]);
      if (flags < 0 || flags > 15) Fail("display flags run from 0 to 15");
      // Only the low byte is replaced and the higher bits are kept: 0x1234 with flags 5 becomes
      // 0x1205.
      Current()->m_TypeWord = (Current()->m_TypeWord & ~0xFFu) | static_cast<UINT>(flags);
    } else if (verb == "shadow") {
      Need(w, 2);
      Current()->m_ShadowPattern = Int(w[1]);
    } else if (verb == "section") {
      Need(w, 2);
      CShapeObject* shape = Shape();
      if (w[1] != "open" && w[1] != "filled" && w[1] != "hidden") Fail("a section is open, filled or hidden");
      auto* section = new CGeometrySection(shape);
      section->Filled.SetValue(w[1] == "filled" ? 1 : 0);
      section->Visible.SetValue(w[1] == "hidden" ? 0 : 1);
      // Rows go to the section added last, so a section's rows must all be written before the next
      // section statement.
      shape->m_Sections.Add(section);
    } else if (verb == "ends") {
      Need(w, 4);
      Current()->m_LineBegin = Int(w[1]);
      Current()->m_LineEnd = Int(w[2]);
      Current()->m_LineEndSize = Int(w[3]);
    } else if (verb == "start" || verb == "lineto" || verb == "arcto" || verb == "ellipseto" ||
               verb == "splinestart" || verb == "splineknot") {
      Row(verb, w);
    } else if (verb == "text") {
      Need(w, 5);
      Text(Int(w[1]), Int(w[2]), Int(w[3]), Quoted(w[4]));
    } else if (verb == "textsize") {
      CTextBlock* text = Shape()->m_TextBlock;
      // The model's own text-size formulas, word for word; a widest box
      // makes a long text wrap at it instead of running on in one line.
      if (w.size() >= 2)
        Assign(&text->TextWidth, "=_Min(_TextWidth(TheText);" + w[1] + ")");
      else
        Assign(&text->TextWidth, "=_TextWidth(TheText)");
      // The height is measured at TextWidth, which another formula gives, so it is right only once
      // the width has settled; the repeated evaluation passes see to that.
      Assign(&text->TextHeight, "=_TextHeight(TheText;TextWidth)");
      Assign(&text->TextOriginX, "Width*0.5");
      Assign(&text->TextOriginY, "Height*0.5");
      Assign(&text->TextPinX, "TextWidth*0.5");
      Assign(&text->TextPinY, "TextHeight*0.5");
    } else {
      Fail("unknown statement \"" + verb + "\"");
    }
  }

  void Finish() {
    // Either condition alone can hold: a master statement with no object after it leaves only the
    // name pending. The error carries the number of the last line read.
    if (!m_open.empty() || !m_pendingName.empty()) Fail("master not closed by end");
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw MasterScriptError(m_file, m_line, message); }

  void Need(const std::vector<std::string>& w, std::size_t count) const {
    // The count includes the verb, so Need(w, 4) for line reports 3 missing operands. Words beyond
    // the count are accepted, which is how optional operands get through.
    if (w.size() < count) Fail("\"" + w[0] + "\" needs " + std::to_string(count - 1) + " operands");
  }

  double Double(const std::string& word) const {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word must be a number. Without the test of *end, 12x would pass as 12.
    if (end == word.c_str() || *end != 0) Fail("not a number: " + word);
    return value;
  }

  int Int(const std::string& word) const {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // A fraction is refused too: strtol stops at the point of 1.5 and leaves .5 unread.
    if (end == word.c_str() || *end != 0) Fail("not a whole number: " + word);
    return static_cast<int>(value);
  }

  std::string Quoted(const std::string& word) const {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') Fail("text in double quotes expected");
    // The length test keeps a lone quote from counting as both ends. An empty pair of quotes is
    // valid and gives an empty text.
    return word.substr(1, word.size() - 2);
  }

  // The text of a line after its first `skip` words, blanks kept.
  static std::string Rest(const std::string& line, int skip) {
    std::istringstream in(line);
    std::string word;
    // Reading words with >> also skips the blanks before the first one, so an indented raw line
    // works. For define W 10 20 the two skipped words are define and W, and the rest is 10 20.
    for (int i = 0; i < skip; ++i) in >> word;
    std::string rest;
    std::getline(in, rest);
    const std::size_t first = rest.find_first_not_of(" \t");
    const std::size_t last = rest.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
  }

  std::string Expand(const std::string& line) const {
    // A define keeps its $ names for later, so it must not be expanded here, where a name not yet
    // defined would fail.
    if (line.rfind("define", 0) == 0) return line;
    std::string out = line;
    // Each round replaces the names now in the line, and their values may bring in new ones. With
    // A defined as $B+1 and B as 4, $A becomes $B+1 and then 4+1. The limit of 16 rounds ends the
    // loop when defines refer to each other in a circle.
    for (int round = 0; round < 16 && out.find('$') != std::string::npos; ++round) {
      std::string next;
      for (std::size_t i = 0; i < out.size();) {
        if (out[i] != '$') {
          next += out[i++];
          continue;
        }
        std::size_t end = i + 1;
        while (end < out.size() && IsName(out[end])) ++end;
        const auto found = m_defines.find(out.substr(i + 1, end - i - 1));
        if (found == m_defines.end()) Fail("undefined name " + out.substr(i, end - i));
        next += found->second;
        i = end;
      }
      out = next;
    }
    return out;
  }

  CMapObject* Current() const {
    if (m_open.empty()) Fail("no object is open");
    return m_open.back();
  }

  CShapeObject* Shape() const {
    auto* shape = dynamic_cast<CShapeObject*>(Current());
    if (shape == nullptr) Fail("only a shape has geometry and text");
    return shape;
  }

  void Open(CMapObject* object, bool line) {
    // Until it has a place in the tree the object is held here, so a Fail below frees it. The
    // outermost object then passes to m_root; a member is released to its group.
    std::unique_ptr<CMapObject> owned(object);
    if (line) object->m_Is2D = 0;
    // Shapes start with their text off; a text statement turns it on again through Text.
    if (dynamic_cast<CShapeObject*>(object) != nullptr) object->SetShowText(0);
    if (m_open.empty()) {
      if (m_pendingName.empty()) Fail("an object outside a master");
      object->SetElementType(m_pendingType);
      m_root = std::move(owned);
    } else {
      auto* group = dynamic_cast<CGroupObject*>(m_open.back());
      if (group == nullptr) Fail("only a group has members");
      group->AddChild(object);
      object->SetGroup(group);
      owned.release();
    }
    // The innermost open object is at the back, and the statements that follow act on it until its
    // end.
    m_open.push_back(object);
  }

  void Close() {
    if (m_open.empty()) Fail("end without an open object");
    m_open.pop_back();
    if (m_open.empty()) FinishMaster();
  }

  CCell* CellNamed(const std::string& name) const {
    CMapObject* object = Current();
    CShapeCellBlock& c = object->m_Cells;
    // These names work for groups and shapes alike; the text cells further down exist only on a
    // shape, so on a group they end as an unknown cell.
    const std::map<std::string, CCell*> cells = {{"Width", &c.Width},
                                                 {"Height", &c.Height},
                                                 {"Angle", &c.Angle},
                                                 {"OriginX", &c.OriginX},
                                                 {"OriginY", &c.OriginY},
                                                 {"LocPinX", &c.LocPinX},
                                                 {"LocPinY", &c.LocPinY},
                                                 {"BeginX", &object->LineEnds().BeginX},
                                                 {"BeginY", &object->LineEnds().BeginY},
                                                 {"EndX", &object->LineEnds().EndX},
                                                 {"EndY", &object->LineEnds().EndY}};
    if (const auto found = cells.find(name); found != cells.end()) return found->second;
    if (auto* shape = dynamic_cast<CShapeObject*>(object)) {
      CTextBlock& t = *shape->m_TextBlock;
      const std::map<std::string, CCell*> text = {
          {"TextWidth", &t.TextWidth},     {"TextHeight", &t.TextHeight}, {"TextPinX", &t.TextPinX},
          {"TextPinY", &t.TextPinY},       {"TextOriginX", &t.TextOriginX}, {"TextOriginY", &t.TextOriginY},
          {"TextAngle", &t.TextAngle}};
      if (const auto found = text.find(name); found != text.end()) return found->second;
    }
    Fail("unknown cell " + name);
  }

  void Assign(CCell* cell, const std::string& value) {
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // A word that is a number to its last character is stored as a constant. 0.5 is one, but
    // 2*Width is a formula, because strtod stops at the *, and so is Width*0.5, where it reads
    // nothing.
    if (end != value.c_str() && *end == 0) {
      cell->ClearFormula();
      cell->SetDouble(number);
      return;
    }
    // A master is cloned into any drawing: its formulas reach only its own
    // cells, its group's and its members'.
    if (value.find('!') != std::string::npos) Fail("a formula names another sheet: " + value);
    cell->SetFormula(value.c_str());
    // The formula is only stored here. It is compiled in FinishMaster in the scope of the object
    // now open, so Width means that object's width and Parent its group.
    m_formulas.push_back({cell, Current(), m_line});
  }

  void Row(const std::string& verb, const std::vector<std::string>& w) {
    CShapeObject* shape = Shape();
    const int sectionIndex = shape->m_Sections.GetSize() - 1;
    if (sectionIndex < 0) Fail("a row outside a section");
    CGeometrySection* section = shape->m_Sections[sectionIndex];
    const int rowIndex = section->GetRowCount();
    // Both sides must agree. A start at row 3 fails, and so does a lineto at row 0, since the
    // first row gives the point the later rows continue from.
    if ((verb == "start") != (rowIndex == 0)) Fail("a section begins with start, and only there");
    const bool withPoint = verb == "arcto" || verb == "ellipseto" || verb == "splinestart" || verb == "splineknot";
    // Rows with A and B need four operands after the verb, the others two.
    Need(w, withPoint ? 5 : 3);
    CGeometryRow* row = nullptr;
    if (verb == "start")
      row = new CStartRow(shape, rowIndex, section, sectionIndex);
    else if (verb == "lineto")
      row = new CSegmentRow(shape, rowIndex, section, sectionIndex, RowLineTo);
    else if (verb == "arcto")
      row = new CSegmentRow(shape, rowIndex, section, sectionIndex, RowArcTo);
    else if (verb == "ellipseto")
      row = new CSegmentRow(shape, rowIndex, section, sectionIndex, RowEllipseTo);
    else if (verb == "splinestart")
      row = new CSplineStartRow(shape, rowIndex, section, sectionIndex);
    else
      row = new CSplineKnotRow(shape, rowIndex, section, sectionIndex);
    section->AddRow(row);
    // Cells 0 X, 1 Y, 2 A, 3 B.
    for (int cell = 0; cell < (withPoint ? 4 : 2); ++cell) {
      CCell* target = row->GetCell(cell);
      if (target == nullptr) Fail("the row has no cell " + std::to_string(cell));
      // Word 0 is the verb, so cell 0 takes word 1, cell 1 word 2 and so on.
      Assign(target, w[static_cast<std::size_t>(cell) + 1]);
    }
    if (verb == "ellipseto") {
      // The ellipse's axes are the box's: its aspect is the box's, unturned.
      Assign(row->GetCell(4), "Width/Height");
      Assign(row->GetCell(5), "0");
    }
  }

  void Text(int size, int style, int align, const std::string& words) {
    CShapeObject* shape = Shape();
    CTextBlock& text = *shape->m_TextBlock;
    text.TheText.SetText(words.c_str());
    auto* run = new CCharRun;
    // The run ends at the length of the text, so this one run, like the paragraph below, covers
    // all of it.
    run->m_EndPosition = static_cast<int>(words.size());
    run->Font.SetValue(0);
    run->Size.SetValue(size);
    run->Style.SetValue(static_cast<BYTE>(style));
    text.m_Character.Add(run);
    auto* paragraph = new CParaRun;
    paragraph->m_EndPosition = static_cast<int>(words.size());
    paragraph->HAlign.SetValue(static_cast<BYTE>(align));
    text.m_Paragraf.Add(paragraph);
    shape->SetShowText(1);
  }

  // The control row that moves a central theme's text, as turning an
  // object into a central theme makes it: in the middle of the box and
  // proportional to it, dragged against the middle.
  void TextControl() {
    CMapObject* object = Current();
    CControlRow* row = CMapObject::CreateControlRow();
    row->m_RowFlag = 0;
    row->m_HandleShown = 1;
    row->m_Comment = LoadText(IDS_REPOSITION_TEXT);
    object->AddControlRow(row);
    row->X.SetScaledReference(&object->m_Cells.Width, 0.5);
    row->Y.SetScaledReference(&object->m_Cells.Height, 0.5);
    // As with scaled, these two references bypass Assign and must be listed by hand, or they would
    // not be evaluated with the rest.
    m_formulas.push_back({&row->X, object, m_line});
    m_formulas.push_back({&row->Y, object, m_line});
    Assign(&row->XDyn, "Width*0.5");
    Assign(&row->YDyn, "Height*0.5");
    row->XBehaviour.SetDouble(0);
    row->YBehaviour.SetDouble(0);
  }

  // What every master keeps whatever its description says: each shape has
  // one character run at least (the text tools read the first), and each
  // figure member is held to its own geometry and size.
  void Complete(CMapObject* object, bool member) {
    // Members are marked as such on the way down, so the figure locks go to shapes inside a group
    // and not to a shape that is the master itself.
    for (int i = 0; i < object->GetMemberCount(); ++i) Complete(object->GetMember(i), true);
    auto* shape = dynamic_cast<CShapeObject*>(object);
    if (shape == nullptr) return;
    if (member) shape->m_Protection |= LockVertex | LockCalcWH;
    CTextBlock& text = *shape->m_TextBlock;
    // Only missing runs are added, so a text statement keeps its own size and alignment. The run
    // added here is empty, with font 0 at size 10.
    if (text.m_Character.GetSize() == 0) {
      auto* run = new CCharRun;
      run->m_EndPosition = 0;
      run->Font.SetValue(0);
      run->Size.SetValue(10);
      text.m_Character.Add(run);
    }
    if (text.m_Paragraf.GetSize() == 0) {
      auto* paragraph = new CParaRun;
      paragraph->m_EndPosition = 0;
      paragraph->HAlign.SetValue(1);
      text.m_Paragraf.Add(paragraph);
    }
  }

  // Every cell of the object and of its members.
  static void AllCells(CMapObject* object, std::vector<std::pair<CCell*, CMapObject*>>& cells) {
    std::vector<CCell*> own;
    object->CollectCells(own);
    // An object's own cells come before its members' cells. Validate pairs two such lists by
    // position, so the order has to be the same on each call.
    for (CCell* cell : own) cells.emplace_back(cell, object);
    for (int i = 0; i < object->GetMemberCount(); ++i) AllCells(object->GetMember(i), cells);
  }

  // A master's text runs name fonts of the library's table.
  void CheckFonts(CMapObject* object) const {
    for (int i = 0; i < object->GetMemberCount(); ++i) CheckFonts(object->GetMember(i));
    auto* shape = dynamic_cast<CShapeObject*>(object);
    if (shape == nullptr) return;
    const CTextBlock& text = *shape->m_TextBlock;
    for (int i = 0; i < text.m_Character.GetSize(); ++i) {
      const int font = static_cast<int>(text.m_Character[i]->Font.GetDouble());
      // Text and Complete both give font 0, so a library whose table lacks id 0 fails at its first
      // master with a shape, even one that shows no text.
      if (m_library.m_FontTable.FindById(static_cast<WORD>(font)) == nullptr)
        Fail("a text run names font " + std::to_string(font) + ", which no font statement gives");
    }
  }

  // The master as a program takes it: a copy put on a page, given ids,
  // bound and recalculated there. Binding must keep every formula, and no
  // cell may end up without a value.
  void Validate(const CMapObject& master) {
    // A copy is tested so that ids, bindings and recalculated values from the page stay out of the
    // master that goes into the library.
    std::unique_ptr<CMapObject> copy(master.Clone());
    if (copy == nullptr) Fail("the master cannot be copied");
    std::vector<std::pair<CCell*, CMapObject*>> before;
    // The list is taken before the copy joins the page, as the reference for what binding may not
    // lose.
    AllCells(copy.get(), before);
    // Each cell's formula as written (empty for none).
    std::vector<std::string> written;
    for (const auto& [cell, owner] : before)
      written.emplace_back(cell->HasKind(CellFormula) ? cell->GetFormula().c_str() : "");
    auto* root = static_cast<CGroupObject*>(m_page->GetRootGroup());
    root->AddChild(copy.get());
    CMapObject* placed = copy.release();
    placed->SetGroup(root);
    placed->SetPageContext(&m_context);
    placed->AssignObjectId();
    placed->SetWorldTransform(nullptr);
    placed->RecompileCells();
    std::vector<std::pair<CCell*, CMapObject*>> cells;
    AllCells(placed, cells);
    for (int pass = 0; pass < EvaluationPasses; ++pass)
      for (const auto& [cell, owner] : cells)
        if (cell->GetCompiledFormula() != nullptr) cell->ForceEvaluate();
    std::string problem;
    // Binding may add formulas (members follow their group's size); it
    // must not lose one.
    for (std::size_t i = 0; i < cells.size() && i < written.size() && problem.empty(); ++i) {
      if (!written[i].empty() && !(cells[i].first->HasKind(CellFormula) && !cells[i].first->GetFormula().IsEmpty()))
        problem = "binding the master on a page dropped the formula " + written[i];
    }
    // With different counts the pairing by position means nothing, so this message replaces one
    // found by the comparison above.
    if (cells.size() != written.size()) problem = "binding the master on a page changed its cells";
    for (const auto& [cell, owner] : cells) {
      if (problem.empty() && !cell->HasState(CellValid))
        problem = "a cell reads #ERROR!: " + std::string(cell->GetFormula().c_str());
    }
    // The copy is taken back and removed from the page before any problem is reported, so that a
    // throw leaves neither a leaked copy nor a member pointing at a deleted object.
    std::unique_ptr<CMapObject> owned(placed);
    root->RemoveMember(root->GetMemberCount() - 1);
    owned->DetachFromPage(false);
    if (!problem.empty()) Fail(problem);
  }

  // Puts the master on the scratch page, lets its formulas settle and takes
  // it off again as a library item, once it has passed the checks.
  void FinishMaster() {
    CMapObject* master = m_root.get();
    // The set lasts for the whole description, so a repeated name is caught however far apart the
    // two masters are. The error points at the master statement, not at the end that led here.
    if (!m_names.insert(m_pendingName).second) {
      m_line = m_masterLine;
      Fail("a second master named " + m_pendingName);
    }
    // This comes before the master is put on the page, so the added runs are there when the text
    // is laid out and the fonts are checked.
    Complete(master, false);
    auto* root = static_cast<CGroupObject*>(m_page->GetRootGroup());
    // While on the page the master is still owned by m_root, so each way out of this function must
    // first remove it from the root group.
    root->AddChild(master);
    master->SetGroup(root);
    master->SetPageContext(&m_context);
    master->AssignObjectId();
    master->SetWorldTransform(nullptr);
    // All formulas are compiled before any is evaluated, because one may read a cell whose own
    // formula stands later in the list.
    for (const Formula& f : m_formulas) {
      if (!f.cell->CompileFormula(f.owner)) {
        // The master goes with the builder, not with the scratch page.
        root->RemoveMember(root->GetMemberCount() - 1);
        m_line = f.line;
        Fail("formula does not compile: " + std::string(f.cell->GetFormula().c_str()));
      }
    }
    // If A reads B and B reads C, and they are written in that order, the first pass settles C,
    // the second B and the third A. Written the other way round, one pass is enough.
    for (int pass = 0; pass < EvaluationPasses; ++pass)
      for (const Formula& f : m_formulas) f.cell->ForceEvaluate();
    for (const Formula& f : m_formulas) {
      // Validity is tested only after the last pass, since a cell may read an unsettled value in
      // an earlier one.
      if (!f.cell->HasState(CellValid)) {
        root->RemoveMember(root->GetMemberCount() - 1);
        m_line = f.line;
        Fail("the formula reads #ERROR!: " + std::string(f.cell->GetFormula().c_str()));
      }
    }
    // The pins and sizes have just changed through the formulas, so offsets and the world
    // transform are renewed first and the paths and bounds are computed from them.
    ResetOffsets(master);
    master->SetWorldTransform(nullptr);
    Refresh(master);

    root->RemoveMember(root->GetMemberCount() - 1);
    master->DetachAsTemplate();
    master->SetPageContext(nullptr);
    m_line = m_masterLine;
    CheckFonts(master);
    // The check runs on the detached template, the form the library stores, and before the item is
    // made, so a master that fails is not added.
    Validate(*master);
    auto item = std::make_unique<CLibraryItem>();
    item->m_Name = m_pendingName.c_str();
    item->m_Text = m_pendingPrompt.c_str();
    // Ownership passes to the item here and m_root becomes empty, ready for the next master.
    item->SetObject(std::move(m_root));
    m_library.AppendItem(std::move(item));
    // The entries point into the master just handed over; left in place, they would be compiled
    // and evaluated again with the next one. Clearing the name lets the next master statement
    // through.
    m_formulas.clear();
    m_pendingName.clear();
  }

  // Each frame's offset follows its local pin again.
  static void ResetOffsets(CMapObject* object) {
    object->ResetChildOffset();
    for (int i = 0; i < object->GetMemberCount(); ++i) ResetOffsets(object->GetMember(i));
  }

  // Paths, text layout and stored bounds from the settled cells, members
  // first.
  static void Refresh(CMapObject* object) {
    for (int i = 0; i < object->GetMemberCount(); ++i) Refresh(object->GetMember(i));
    if (auto* shape = dynamic_cast<CShapeObject*>(object)) {
      // The rows are brought up to date before the section paths are computed from them.
      shape->UpdateRowSegments();
      for (int i = 0; i < shape->m_Sections.GetSize(); ++i) shape->m_Sections[i]->ComputePath();
      shape->LayoutText();
    }
    object->UpdateHandlePoints();
    object->UpdateGeometry();
    object->RefreshGeometry();
    object->UpdateHandleState();
  }

  std::string m_file;
  // The library belongs to the caller and must outlive the builder.
  CShapeLibrary& m_library;
  int m_line = 0;
  std::map<std::string, std::string> m_defines;
  // The context outlives the drawing, whose page's objects it serves.
  CPageContext m_context;
  // Members are destroyed in reverse order, so an unfinished master in m_root goes before the
  // drawing, and the drawing before the context.
  CDrawing m_drawing;
  CMapPage* m_page = nullptr;
  std::string m_pendingName;
  // Checks made at the closing end report this line, because they concern the master as a whole.
  int m_masterLine = 0;
  std::set<std::string> m_names;
  int m_pendingType = 0;
  std::string m_pendingPrompt;
  std::unique_ptr<CMapObject> m_root;
  // These pointers own nothing; the objects belong to m_root and the groups below it.
  std::vector<CMapObject*> m_open;
  std::vector<Formula> m_formulas;
};

}  // namespace

// Lines are numbered from 1, as an editor shows them. Errors are not caught here: a
// MasterScriptError from any statement goes to the caller and ends the reading.
void BuildMasters(const std::string& text, const std::string& file, CShapeLibrary& library) {
  Builder builder(file, library);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) builder.Line(line, ++number);
  // Without this call a description that stops inside a master would pass unnoticed, with that
  // master missing from the library.
  builder.Finish();
}
