// What the element handlers of the XML reader ask of the import: one
// interface, so that the handlers can be tested against a recording double
// and the builders against the real model.
#pragma once

#include <string>
#include <vector>

#include "platform/base/CString.h"

// The value the handlers pass for a value the file does not give; the
// builders then leave their target unchanged.
constexpr int XmlNotGiven = -5;
constexpr double XmlNotGivenReal = -5.0;

// The section kinds of SetImportSectionKind.
constexpr int XmlSectionDefaults = 1;
constexpr int XmlSectionShapes = 7;

// The object kinds of CreateImportShape, by their type codes.
constexpr int XmlKindGroup = 1;
constexpr int XmlKindShape = 2;
constexpr int XmlKindRasterPicture = 3;
constexpr int XmlKindGuide = 4;
constexpr int XmlKindSmartConnector = 5;
constexpr int XmlKindOleObject = 6;
constexpr int XmlKindVectorPicture = 7;

// One cell a container element hands on: its value (the not-given marker
// when absent) and its converted formula (empty: none).
struct CXmlCellInput {
  double value = XmlNotGivenReal;
  CString formula;
};

// The slots of Transform and EndPoints, in the file's order.
enum XmlTransformSlot { XmlWidth, XmlHeight, XmlAngle, XmlPinX, XmlPinY, XmlFlipX, XmlFlipY, XmlLocPinX, XmlLocPinY };
constexpr int XmlTransformSlots = 9;
constexpr int XmlEndPointSlots = 4;

// What Misc gives: the four display flags (ShowShapeHandles,
// ShowControlHandles, ShowAlignBox, NonPrinting), the show-text cell and
// the behaviour value; each XmlNotGiven when absent.
struct CXmlMiscInput {
  int displayFlags[4] = {XmlNotGiven, XmlNotGiven, XmlNotGiven, XmlNotGiven};
  int showText = XmlNotGiven;
  CString showTextFormula;
  int resizeBehaviour = XmlNotGiven;
};

// What a Paragraph element gives: the alignment (0 when absent) and the
// three indents, each to its own cell.
struct CXmlParagraphInput {
  CXmlCellInput alignment;
  CXmlCellInput firstIndent;
  CXmlCellInput leftIndent;
  CXmlCellInput rightIndent;
};

// What a Character element gives: the font is the file's font number, the
// colour a colour value of ParseColorText, the character set the run's
// font's (XmlNotGiven: none).
struct CXmlCharacterInput {
  CXmlCellInput font;
  CXmlCellInput size;
  CXmlCellInput colour;
  CXmlCellInput style;
  int charset = XmlNotGiven;
};

// The slots of TextBlock, in the file's order; the background is a
// palette-form colour value.
enum XmlTextBlockSlot { XmlVAlign, XmlTopMargin, XmlBottomMargin, XmlTextBkgnd, XmlLeftMargin, XmlRightMargin };
constexpr int XmlTextBlockSlots = 6;

// What an Act element gives: slots never written hand on 0 and no text.
struct CXmlActionInput {
  CXmlCellInput action;
  CString menu;
  CString menuFormula;
  CString prompt;
  CString promptFormula;
  CXmlCellInput checked;
  CXmlCellInput disabled;
};

// What a Control element gives: X, Y, XDyn, YDyn, the two behaviours (each
// the not-given marker when absent), and the comment, which only a present
// Comment element replaces (an empty one with an empty text).
struct CXmlControlInput {
  CXmlCellInput x;
  CXmlCellInput y;
  CXmlCellInput xDyn;
  CXmlCellInput yDyn;
  CXmlCellInput xBehaviour;
  CXmlCellInput yBehaviour;
  bool hasComment = false;
  CString comment;
};

// The resource kinds of ResData, by their Type texts.
constexpr int XmlResourceRaster = 1;
constexpr int XmlResourceMetafile = 2;
constexpr int XmlResourcePict = 3;
constexpr int XmlResourceVector = 4;

// The cells of one geometry row in the file's order: X, Y, A, B, C, D.
constexpr int XmlRowCellsMax = 6;

class IXmlImportBuilder {
 public:
  virtual ~IXmlImportBuilder() = default;

  // ---- the target document (the root element) ----
  // Makes the target document from the start template. Throws
  // ErrInternalError or ErrMemAlloc when none can be made.
  virtual void NewImportDocument() = 0;
  // Makes the target document from the template or document file the root
  // names; false when that file gave none (a new document was made
  // instead).
  virtual bool OpenImportTemplate(const char* path) = 0;
  virtual bool HasImportDocument() const = 0;
  // The measurement unit of the target document's drawing.
  virtual int GetDocumentUnit() const = 0;
  // Records the objects the target document's pages already hold.
  virtual void RegisterTemplateObjects() = 0;
  // The end of the root element: references and glue resolved, ids rebuilt.
  virtual void FinishImportedDocument() = 0;

  // ---- document properties and settings ----
  virtual void SetImportSectionKind(int kind) = 0;
  virtual void SetImportTitle(const CString& text) = 0;
  virtual void SetImportSubject(const CString& text) = 0;
  virtual void SetImportAuthor(const CString& text) = 0;
  virtual void SetImportCompany(const CString& text) = 0;
  virtual void SetImportDescription(const CString& text) = 0;
  virtual void SetImportPageSizeType(int type) = 0;
  virtual void SetImportPageWidthText(const char* text) = 0;
  virtual void SetImportPageHeightText(const char* text) = 0;
  virtual void SetImportPageWidth(int width) = 0;
  virtual void SetImportPageHeight(int height) = 0;
  virtual void SetImportPageOrientation(bool landscape) = 0;
  virtual void SetImportUnit(int index) = 0;
  virtual void SetImportUndoDepth(int depth) = 0;
  virtual void SetImportSnap(double snap) = 0;
  virtual void SetImportShadowOffset(double x, double y) = 0;
  // Called twice: first with the "Type" and "Custom" attributes (value not
  // given), then with the value text (no texts). Null: no such attribute.
  virtual void SetImportScale(double value, const char* typeText, const char* customText) = 0;

  // ---- pages and containers ----
  virtual void BeginPage(const CString& name, int id) = 0;
  virtual void EnterShapesGroup() = 0;
  virtual void LeaveShapesGroup() = 0;
  // The parser has reached line: the status window shows it at most every
  // 1000 lines.
  virtual void UpdateParseStatusLine(int line) = 0;
  // The description of the object being read (Desc under Shape or ServObj).
  virtual void SetImportObjectDescription(const CString& text) = 0;

  // ---- objects ----
  // Makes or reuses the object of a Shape element (id and 1-based child
  // position XmlNotGiven when not given) and makes it the current object;
  // false, and nothing made, for a kind it cannot make.
  virtual bool CreateImportShape(int id, int position, int kind) = 0;
  // Places a copy of a library master; false when the library or the
  // master cannot be found.
  virtual bool CreateFromLibraryMaster(const char* masterName, const char* libraryName, int id) = 0;
  // Makes or reuses the guide line of a ServObj element and makes it the
  // current object; false when there is no page to put it on.
  virtual bool CreateImportGuide(int id) = 0;
  // Both act on the current object only when it is a guide line.
  virtual void SetImportGuideHorizontal(bool horizontal) = 0;
  virtual void SetImportGuidePosition(double x, double y) = 0;
  // A 1-based layer number; 0 and below give the first layer.
  virtual void SetImportLayerIndex(int number) = 0;
  // The end of a Shape element.
  virtual void FinishImportShapeText() = 0;
  virtual void SetImportTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) = 0;
  virtual void SetImportEndPoints(const CXmlCellInput (&cells)[XmlEndPointSlots]) = 0;
  virtual void SetImportConnectInfo(int beginId, int endId, int beginState, int endState) = 0;
  virtual void SetImportMisc(const CXmlMiscInput& misc) = 0;

  // ---- geometry of the current shape ----
  // Selects the section of that 1-based number, or appends one for any
  // number the shape has no section of.
  virtual void BeginImportGeometry(int index) = 0;
  // Each builds a row of its kind at the 1-based index (XmlNotGiven, or
  // past the last row, appends); false when the row cannot stand there.
  virtual bool AddImportStartRow(int index, const CXmlCellInput (&cells)[2]) = 0;
  virtual bool AddImportLineToRow(int index, const CXmlCellInput (&cells)[2]) = 0;
  virtual bool AddImportArcToRow(int index, const CXmlCellInput (&cells)[4]) = 0;
  virtual bool AddImportEllipseToRow(int index, const CXmlCellInput (&cells)[6]) = 0;
  virtual bool AddImportSplineStartRow(int index, const CXmlCellInput (&cells)[4]) = 0;
  virtual bool AddImportSplineKnotRow(int index, const CXmlCellInput (&cells)[4]) = 0;
  virtual void SetImportGeometryFlags(const CXmlCellInput& visible, const CXmlCellInput& filled) = 0;

  // ---- text of the current shape, and the default text format ----
  // The start of a Text element: the run ends count from 0 again.
  virtual void BeginImportText() = 0;
  // The Transform inside Text: the text block's transform cells.
  virtual void SetImportTextTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) = 0;
  virtual void SetImportTextFormula(const CString& formula) = 0;
  // The text as the parser delivers it (UTF-8); converted after the build.
  virtual void SetImportText(const std::string& utf8) = 0;
  virtual void AddImportCharCount(int count) = 0;
  virtual void AddImportParaCount(int count) = 0;
  // Outside the defaults and the shapes these throw ErrBadSection.
  virtual void SetImportParagraph(const CXmlParagraphInput& paragraph) = 0;
  virtual void SetImportCharacter(const CXmlCharacterInput& character) = 0;
  virtual void SetImportTextBlockCells(const CXmlCellInput (&cells)[XmlTextBlockSlots]) = 0;
  // An entry of the file's font table; the end of the table.
  virtual void AddImportFontEntry(int number, const CString& faceName) = 0;
  virtual void SetImportTablesRead() = 0;

  // ---- line, fill and colours: the defaults (section kind 1) or the
  // current object (7); a value XmlNotGiven changes nothing, colours are
  // colour values of ParseColorText ----
  // Pattern, weight, colour, begin arrow, end arrow, end size.
  virtual void SetImportLine(const int (&values)[6]) = 0;
  // Pattern, weight, colour.
  virtual void SetImportLinePen(const int (&values)[3]) = 0;
  // The fill's Color goes to the fill colour cell with its formula, its
  // PatColor to the pattern colour, as the writer writes them.
  virtual void SetImportFill(int patternColour, int pattern, int colour, const CString& formula) = 0;
  virtual void SetImportShadow(int patternColour, int pattern, int colour) = 0;
  // Index 0 to 255 sets that palette entry to the RGB colour.
  virtual void SetImportPaletteColour(int index, unsigned int colour) = 0;
  // A 1-based layer number; the layer's flags, each XmlNotGiven when the
  // file does not give it.
  virtual void BeginImportLayer(int number, int locked, int visible, int coloured) = 0;
  virtual void SetImportLayerColour(unsigned int colour) = 0;
  virtual void SetImportLayerName(const CString& name) = 0;

  // The current object's protection word, replacing the one it had;
  // nothing without a current object.
  virtual void SetImportProtection(int word) = 0;

  // Appends a connection point to the current object.
  virtual void AddImportConnectionPoint(const CXmlCellInput& x, const CXmlCellInput& y) = 0;

  // ---- rows of the current object ----
  // Each selects the row of that 1-based number, or appends one for a
  // number of no row (0 and below included); the next Set call fills it.
  virtual void BeginImportAction(int number) = 0;
  virtual void SetImportActionRow(const CXmlActionInput& row) = 0;
  virtual void BeginImportControl(int number) = 0;
  virtual void SetImportControlRow(const CXmlControlInput& row) = 0;
  virtual void BeginImportVariable(int number) = 0;
  virtual void SetImportVariableRow(const CXmlCellInput& x, const CXmlCellInput& y) = 0;

  // ---- links and double-click ----
  // An entry of the file's hyperlink table at its 0-based number: the link
  // kind as the file counts it (0 none, 1 file, 2 address, 3 page) and the
  // 0-based page number, XmlNotGiven when absent.
  virtual void AddImportHyperlinkEntry(const CString& target, int number, int kind, int page) = 0;
  // The current object takes a copy of table entry number once the table
  // is read; false, and nothing recorded, without a current object or for
  // a number no table can hold.
  virtual bool AddImportHyperlinkRef(int number) = 0;
  virtual void SetImportDoubleClick(int code) = 0;

  // ---- resources, pictures and embedded objects ----
  // Begins the next raster or metafile resource of the Resources table,
  // numbered from 1 in the order they are begun; any other kind begins
  // none, and no data goes to a resource until the next one is begun.
  virtual void AddImportResource(int kind) = 0;
  // The payload of the resource begun last, as decoded; false, and nothing
  // kept, for a resource of another kind or data that is no valid DIB or
  // enhanced metafile in exactly these bytes.
  virtual bool SetImportRasterData(const std::vector<unsigned char>& dib) = 0;
  virtual bool SetImportMetafileData(const std::vector<unsigned char>& data) = 0;
  // The current picture takes resource number after the build.
  virtual void SetImportResourceNumber(int number) = 0;
  // Loads the current embedded object from its archived form; false, and
  // the object left as it was, for data that does not read as one within
  // these bytes or a current object of another kind.
  virtual bool SetImportOleData(const std::vector<unsigned char>& data) = 0;
};
