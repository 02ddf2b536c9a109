// The XML reader's tests: a builder that records what the handlers ask of
// it, and a parse of a text written to a file of its own.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/Resources.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ScriptedPrompt.h"
#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlParserBinding.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/writer/CXmlOutputStream.h"

// Stands in for the document builder and turns the requests of the XML handlers into short lines
// of text, so that a test can compare their order and arguments as strings. The fixture below
// writes a text to a folder of its own, has ParseXmlFile read it through the frame, and the
// frame's handlers call this builder. Recorded requests go through Record, which runs the test's
// hook first and stores the line afterwards. The answers to the handlers come from public flags
// that a test may change before it parses. Calls, statistics and frame are shared by all parses of
// one test.
class CRecordingImportBuilder : public IXmlImportBuilder {
 public:
  void NewImportDocument() override {
    // Recording comes first, so a hook that throws here leaves hasDocument false.
    Record("new");
    hasDocument = true;
  }
  bool OpenImportTemplate(const char* path) override {
    Record(std::string("template ") + path);
    // Set whatever templateFound says: the flag decides only the answer, and HasImportDocument is
    // true after either.
    hasDocument = true;
    return templateFound;
  }
  bool HasImportDocument() const override { return hasDocument; }
  // A constant that SetImportUnit does not change. This query and HasImportDocument leave no line
  // in the calls, so exact comparisons do not depend on how often they are asked.
  int GetDocumentUnit() const override { return 8; }
  void RegisterTemplateObjects() override { Record("register"); }
  void FinishImportedDocument() override { Record("finish"); }
  void SetImportSectionKind(int kind) override { Record("section " + std::to_string(kind)); }
  void SetImportTitle(const CString& text) override { Record(std::string("title ") + text.c_str()); }
  void SetImportSubject(const CString& text) override { Record(std::string("subject ") + text.c_str()); }
  void SetImportAuthor(const CString& text) override { Record(std::string("author ") + text.c_str()); }
  void SetImportCompany(const CString& text) override { Record(std::string("company ") + text.c_str()); }
  void SetImportDescription(const CString& text) override { Record(std::string("description ") + text.c_str()); }
  void SetImportPageSizeType(int type) override { Record("size type " + std::to_string(type)); }
  void SetImportPageWidthText(const char* text) override { Record(std::string("width text ") + text); }
  void SetImportPageHeightText(const char* text) override { Record(std::string("height text ") + text); }
  void SetImportPageWidth(int width) override { Record("width " + std::to_string(width)); }
  void SetImportPageHeight(int height) override { Record("height " + std::to_string(height)); }
  void SetImportPageOrientation(bool landscape) override { Record(landscape ? "landscape" : "portrait"); }
  void SetImportUnit(int index) override { Record("unit " + std::to_string(index)); }
  void SetImportUndoDepth(int depth) override { Record("undo " + std::to_string(depth)); }
  void SetImportSnap(double snap) override { Record("snap " + Number(snap)); }
  // Shares its first word with SetImportShadow. This line carries two numbers and the other three
  // values, and CallsStarting("shadow") returns both kinds.
  void SetImportShadowOffset(double x, double y) override { Record("shadow " + Number(x) + " " + Number(y)); }
  void SetImportScale(double value, const char* type, const char* custom) override {
    // A missing text is written as a dash, which keeps it apart from an empty one. A value of 2
    // with no type and the custom text x gives "scale 2 - x".
    Record("scale " + Number(value) + " " + (type ? type : "-") + " " + (custom ? custom : "-"));
  }
  void BeginPage(const CString& name, int id) override {
    Record(std::string("page ") + name.c_str() + " " + std::to_string(id));
  }
  void EnterShapesGroup() override { Record("enter"); }
  // Progress goes to a list of its own and skips the hook, so the expected calls stay the same
  // however often the status line is updated.
  void UpdateParseStatusLine(int line) override { statusLines.push_back(line); }
  void LeaveShapesGroup() override { Record("leave"); }
  void SetImportObjectDescription(const CString& text) override {
    Record(std::string("object description ") + text.c_str());
  }

  bool CreateImportShape(int id, int position, int kind) override {
    // The request is recorded before the configured answer is returned, so a test that makes
    // creation fail still sees what was asked for. The master, row, link and data calls work the
    // same way.
    Record("shape " + std::to_string(id) + " " + std::to_string(position) + " " + std::to_string(kind));
    return createShapeResult;
  }
  bool CreateFromLibraryMaster(const char* master, const char* library, int id) override {
    Record(std::string("master ") + master + " " + library + " " + std::to_string(id));
    return masterFound;
  }
  bool CreateImportGuide(int id) override {
    Record("guide " + std::to_string(id));
    return true;
  }
  void SetImportGuideHorizontal(bool horizontal) override { Record(horizontal ? "horizontal" : "vertical"); }
  void SetImportGuidePosition(double x, double y) override { Record("guide at " + Number(x) + " " + Number(y)); }
  // BeginImportLayer starts its line with the same word. An index gives one number after it, a
  // layer definition gives four.
  void SetImportLayerIndex(int number) override { Record("layer " + std::to_string(number)); }
  void FinishImportShapeText() override { Record("finish shape"); }
  // The parameter is a reference to an array of fixed size, so a caller with another number of
  // cells does not compile. The cells are written in slot order, and expected texts depend on that
  // order.
  void SetImportTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) override {
    Record("transform" + Cells(cells, XmlTransformSlots));
  }
  void SetImportEndPoints(const CXmlCellInput (&cells)[XmlEndPointSlots]) override {
    Record("end points" + Cells(cells, XmlEndPointSlots));
  }
  void SetImportConnectInfo(int beginId, int endId, int beginState, int endState) override {
    Record("connect " + std::to_string(beginId) + " " + std::to_string(endId) + " " + std::to_string(beginState) +
           " " + std::to_string(endState));
  }
  void SetImportMisc(const CXmlMiscInput& misc) override {
    std::string call = "misc";
    for (int flag : misc.displayFlags) call += " " + std::to_string(flag);
    // The formula stands in quotes even when it is empty, so the fields after it keep their places
    // in the line.
    call += " text " + std::to_string(misc.showText) + " '" + misc.showTextFormula.c_str() + "' resize " +
            std::to_string(misc.resizeBehaviour);
    Record(call);
  }

  void BeginImportGeometry(int index) override { Record("geom " + std::to_string(index)); }
  bool AddImportStartRow(int index, const CXmlCellInput (&cells)[2]) override { return Row("start", index, cells, 2); }
  bool AddImportLineToRow(int index, const CXmlCellInput (&cells)[2]) override { return Row("lineto", index, cells, 2); }
  bool AddImportArcToRow(int index, const CXmlCellInput (&cells)[4]) override { return Row("arcto", index, cells, 4); }
  bool AddImportEllipseToRow(int index, const CXmlCellInput (&cells)[6]) override {
    return Row("ellipseto", index, cells, 6);
  }
  bool AddImportSplineStartRow(int index, const CXmlCellInput (&cells)[4]) override {
    return Row("splinestart", index, cells, 4);
  }
  bool AddImportSplineKnotRow(int index, const CXmlCellInput (&cells)[4]) override {
    return Row("splineknot", index, cells, 4);
  }
  void SetImportGeometryFlags(const CXmlCellInput& visible, const CXmlCellInput& filled) override {
    Record("flags" + Cells(&visible, 1) + Cells(&filled, 1));
  }
  void BeginImportText() override { Record("text"); }
  void SetImportTextTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) override {
    Record("text transform" + Cells(cells, XmlTransformSlots));
  }
  void SetImportTextFormula(const CString& formula) override { Record(std::string("text formula ") + formula.c_str()); }
  void SetImportText(const std::string& utf8) override { Record("the text " + utf8); }
  void AddImportCharCount(int count) override { Record("char count " + std::to_string(count)); }
  void AddImportParaCount(int count) override { Record("para count " + std::to_string(count)); }
  void SetImportParagraph(const CXmlParagraphInput& p) override {
    // Gathers the separate fields into an array because Cells reads consecutive cells. The order
    // given here is the order in the recorded line.
    const CXmlCellInput cells[4] = {p.alignment, p.leftIndent, p.rightIndent, p.firstIndent};
    Record("paragraph" + Cells(cells, 4));
  }
  void SetImportCharacter(const CXmlCharacterInput& c) override {
    const CXmlCellInput cells[3] = {c.font, c.size, c.style};
    // Of the colour only the value is recorded, in hexadecimal. A formula on that cell does not
    // show in the line.
    Record("character" + Cells(cells, 3) + " colour " + Colour(c.colour.value) + " charset " +
           std::to_string(c.charset));
  }
  void SetImportTextBlockCells(const CXmlCellInput (&cells)[XmlTextBlockSlots]) override {
    // The background slot holds a colour among plain numbers, so the cells are written in three
    // parts: those before it, the colour in hexadecimal, then the remaining ones. The last count
    // leaves out the slots before the background and the background itself.
    Record("text block" + Cells(cells, XmlTbBackgroundSlot) + " background " + Colour(cells[XmlTbBackgroundSlot].value) +
           Cells(cells + XmlTbBackgroundSlot + 1, XmlTextBlockSlots - XmlTbBackgroundSlot - 1));
  }
  // A colour value in hexadecimal, the not-given marker as it is.
  static std::string Colour(double value) {
    // The marker is tested before the sign is adjusted, so that it cannot be taken for a colour.
    if (value == XmlNotGivenReal) return "-5";
    // A colour held in a signed int turns negative when its top bit is set, and converting a
    // negative double to an unsigned type is undefined. Adding 2 to the power 32 restores the
    // unsigned value: -2 becomes 4294967294 and is written as 0xfffffffe.
    if (value < 0) value += 4294967296.0;
    char text[32];
    // The # flag puts 0x in front of every value but zero, so black is recorded as a plain 0.
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(value));
    return text;
  }
  static constexpr int XmlTbBackgroundSlot = XmlTextBkgnd;
  void AddImportFontEntry(int number, const CString& face) override {
    Record("font " + std::to_string(number) + " " + face.c_str());
  }
  void SetImportTablesRead() override { Record("tables read"); }
  // The third value is written as a colour by Ints, the other five as decimals.
  void SetImportLine(const int (&v)[6]) override { Record("line" + Ints(v, 6)); }
  void SetImportLinePen(const int (&v)[3]) override { Record("pen" + Ints(v, 3)); }
  void SetImportFill(int patternColour, int pattern, int colour, const CString& formula) override {
    // The formula is added only when there is one: colours 255 and 0 with pattern 1 give "fill
    // 0xff 1 0", and a formula A adds "=A".
    Record("fill " + Colour(patternColour) + " " + std::to_string(pattern) + " " + Colour(colour) +
           (formula.IsEmpty() ? "" : std::string("=") + formula.c_str()));
  }
  void SetImportShadow(int patternColour, int pattern, int colour) override {
    Record("shadow " + Colour(patternColour) + " " + std::to_string(pattern) + " " + Colour(colour));
  }
  void SetImportPaletteColour(int index, unsigned int colour) override {
    // The unsigned value passes through a double, which holds every 32-bit integer exactly.
    Record("palette " + std::to_string(index) + " " + Colour(colour));
  }
  void BeginImportLayer(int number, int locked, int visible, int coloured) override {
    Record("layer " + std::to_string(number) + " " + std::to_string(locked) + " " + std::to_string(visible) + " " +
           std::to_string(coloured));
  }
  void SetImportLayerColour(unsigned int colour) override { Record("layer colour " + Colour(colour)); }
  void SetImportLayerName(const CString& name) override { Record(std::string("layer name ") + name.c_str()); }
  void SetImportProtection(int word) override { Record("protection " + std::to_string(word)); }
  void AddImportConnectionPoint(const CXmlCellInput& x, const CXmlCellInput& y) override {
    Record("connection" + Cells(&x, 1) + Cells(&y, 1));
  }
  void BeginImportAction(int number) override { Record("act " + std::to_string(number)); }
  void SetImportActionRow(const CXmlActionInput& row) override {
    Record("action row" + Cells(&row.action, 1) + " '" + row.menu.c_str() + "' '" + row.prompt.c_str() + "'" +
           Cells(&row.checked, 1) + Cells(&row.disabled, 1));
  }
  void BeginImportControl(int number) override { Record("control " + std::to_string(number)); }
  void SetImportControlRow(const CXmlControlInput& row) override {
    const CXmlCellInput cells[6] = {row.x, row.y, row.xDyn, row.yDyn, row.xBehaviour, row.yBehaviour};
    // A row without a comment ends in a dash and one with an empty comment in two quotes, so the
    // two cases can be told apart.
    Record("control row" + Cells(cells, 6) + (row.hasComment ? std::string(" '") + row.comment.c_str() + "'" : " -"));
  }
  void BeginImportVariable(int number) override { Record("variable " + std::to_string(number)); }
  void SetImportVariableRow(const CXmlCellInput& x, const CXmlCellInput& y) override {
    Record("variable row" + Cells(&x, 1) + Cells(&y, 1));
  }
  void AddImportHyperlinkEntry(const CString& target, int number, int kind, int page) override {
    // The target comes last in the line although it is the first argument.
    Record("link entry " + std::to_string(number) + " " + std::to_string(kind) + " " + std::to_string(page) + " '" +
           target.c_str() + "'");
  }
  bool AddImportHyperlinkRef(int number) override {
    Record("link ref " + std::to_string(number));
    return linkRefResult;
  }
  void SetImportDoubleClick(int code) override { Record("double click " + std::to_string(code)); }
  void AddImportResource(int kind) override { Record("resource " + std::to_string(kind)); }
  bool SetImportRasterData(const std::vector<unsigned char>& dib) override {
    // Only the number of bytes is kept, here and in the metafile and OLE calls. A test that cares
    // about the content has to check the decoding itself.
    Record("raster data " + std::to_string(dib.size()));
    return dataResult;
  }
  bool SetImportMetafileData(const std::vector<unsigned char>& data) override {
    Record("metafile data " + std::to_string(data.size()));
    return dataResult;
  }
  void SetImportResourceNumber(int number) override { Record("resource number " + std::to_string(number)); }
  bool SetImportOleData(const std::vector<unsigned char>& data) override {
    Record("ole data " + std::to_string(data.size()));
    return dataResult;
  }
  static std::string Ints(const int* values, int count) {
    std::string text;
    // Index 2 is the colour both in the six line values and in the three pen values, so one rule
    // serves both. The values 1, 2, 255 give " 1 2 0xff".
    for (int index = 0; index < count; ++index) text += " " + (index == 2 ? Colour(values[index]) : std::to_string(values[index]));
    return text;
  }
  bool Row(const std::string& kind, int index, const CXmlCellInput* cells, int count) {
    // Index 2 with the cells 1 and 0.5, the second with the formula Width*0.5, gives "row lineto 2
    // 1 0.5=Width*0.5".
    Record("row " + kind + " " + std::to_string(index) + Cells(cells, count));
    return rowResult;
  }

  // Each cell as value, and =formula when it has one.
  static std::string Cells(const CXmlCellInput* cells, int count) {
    std::string text;
    for (int index = 0; index < count; ++index) {
      // Each cell brings its own leading space, so callers join the result straight to a word, and
      // a count of zero adds nothing.
      text += " " + Number(cells[index].value);
      if (!cells[index].formula.IsEmpty()) text += std::string("=") + cells[index].formula.c_str();
    }
    return text;
  }

  static std::string Number(double value) {
    char text[64];
    // %g keeps six significant digits and drops trailing zeros: 2.0 is written as 2 and 1234567 as
    // 1.23457e+06. Values that differ only beyond the sixth digit look equal in the calls.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }

  // The calls of one kind (their first word), in order.
  std::vector<std::string> CallsStarting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      // Compares characters, not whole words: "act" also finds "action row", and "text" finds the
      // transform, formula and block lines as well. A trailing space in the prefix narrows the
      // search.
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }

  std::vector<std::string> calls;
  std::vector<int> statusLines;
  bool hasDocument = false;
  // The answers start out as success, so a plain parse takes the normal path and a test changes
  // only the flag it is about.
  bool templateFound = true;
  bool createShapeResult = true;
  bool masterFound = true;
  bool rowResult = true;
  bool linkRefResult = true;
  bool dataResult = true;
  // Runs before a call is recorded; a test throws from it.
  std::function<void(const std::string&)> onCall;

 private:
  void Record(const std::string& call) {
    // When the hook throws, the line below is skipped and the exception goes on to the handler
    // that made the call. The failed request is then absent from the calls.
    if (onCall) onCall(call);
    calls.push_back(call);
  }
};

class XmlReaderTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so m_Builder and m_Statistics have to
  // stay declared before m_Frame, whose constructor receives them.
  XmlReaderTest() : m_Frame(m_Builder, m_Statistics) {
    // mkdtemp replaces the six X in place, so the pattern must be a writable array. Every test
    // object gets a new folder, which keeps tests run side by side from sharing files.
    char pattern[] = "/tmp/xmlreader-XXXXXX";
    m_Folder = mkdtemp(pattern);
    AfxSetResourceTables(&TessivoResourceTables());
    XmlParseLog().SetFolder(m_Folder);
  }
  ~XmlReaderTest() override {
    // The log writes into the test's folder, so it is closed before the folder is removed.
    if (XmlParseLog().IsOpen()) XmlParseLog().CloseLog();
    // The log and the resource tables outlive the fixture. Resetting them keeps the next user from
    // reaching a deleted folder or the tables of this test.
    XmlParseLog().SetFolder(std::string());
    AfxSetResourceTables(nullptr);
    std::system(("rm -rf " + externaltools::Quote(m_Folder)).c_str());
  }

  std::string File(const std::string& name) const { return m_Folder + "/" + name; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before a parse opens it. Binary mode keeps line ends as given, and an
    // existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Parses text as the file "doc.pxx".
  bool Parse(const std::string& text) { return ParsePath(Write("doc.pxx", text)); }
  bool ParsePath(const std::string& path) {
    // Runs ahead of every parse, also the second and third of one test, so it has to stand being
    // repeated.
    InitXmlSaxTable();
    return ParseXmlFile(m_Frame, path.c_str());
  }

  // A whole document around the given content of the root.
  static std::string Document(const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlexarDocument Version=\"101\">\n" + content +
           "\n</PlexarDocument>\n";
  }

  prompt_support::ScriptedPrompt m_Prompt{IDOK};
  CRecordingImportBuilder m_Builder;
  CXmlImportStatistics m_Statistics;
  CXmlReaderFrame m_Frame;
  std::string m_Folder;
};
