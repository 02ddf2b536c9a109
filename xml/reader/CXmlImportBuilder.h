// The import builders over the model: the target document, its properties
// and settings, and its pages.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CDoublePoint.h"

#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlReaderFrame.h"

class CCell;
class CGeometryRow;
class CHyperlink;
class CGeometrySection;
class CGroupObject;
class CShapeObject;
class CMapObject;
class CShapeLibrary;
class CXMLStatusDlg;
class CMapPage;
class CPlexarDoc;
class IPlexarApplication;

// The state of one import that the builders share.
struct CXmlImportState {
  IPlexarApplication* application = nullptr;
  std::string importPath;
  // The document the import made; null before the root element and after
  // a failed import.
  CPlexarDoc* document = nullptr;
  CMapPage* currentPage = nullptr;
  CMapObject* currentContainer = nullptr;
  CMapObject* currentObject = nullptr;
  int mergeMode = 0;
  int sectionKind = 0;
  std::vector<std::vector<CMapObject*>> pageObjects;
  // The same objects by id (for an id held twice, the one listed first),
  // kept in step with pageObjects and with every id the builders give: a
  // large map asks for an id per shape and per glued end.
  std::vector<std::unordered_map<int, CMapObject*>> pageObjectIds;
  std::vector<int> pageHighestId;
  // The ids this file defined on each page, for the second-definition
  // warning.
  std::vector<std::unordered_set<int>> pageDefinedIds;
  // The glue ids ConnectInfo gave, until the end of the document.
  struct CGlueIds {
    CMapObject* object;
    int page;
    int beginId;
    int endId;
  };
  std::vector<CGlueIds> glueIds;
  // A value the file gave a cell, stored again once the whole document is
  // built, or, for a cell that keeps its formula, only a recalculation.
  struct CDeferredCell {
    CCell* cell;
    CMapObject* owner;
    double value;
    bool recalculateOnly;
  };
  std::vector<CDeferredCell> deferredCells;
  // The smart connectors made, in order, and after the build the first
  // three control points of each.
  std::vector<CMapObject*> smartConnectors;
  std::vector<std::array<CDoublePoint, 3>> connectorPoints;
  // The objects whose control rows the file gave: their control points
  // come back after routing.
  std::unordered_set<CMapObject*> controlsFromFile;
  // Copies of library masters, whose contents take fresh ids after the
  // build.
  std::vector<CMapObject*> groupsToRenumber;
  // The section the geometry rows go to, -1 for none; and the row a Start
  // or SplineStart appended for the next row of its kind to take over.
  int currentGeometrySection = -1;
  CGeometryRow* placeholderRow = nullptr;
  // Raised when a master was placed: its next transform rescales it.
  bool masterPlaced = false;
  // How many objects were given a position among their group's children.
  int numberedObjects = 0;
  // The library the last master came from, by the name the file gave.
  std::unique_ptr<CShapeLibrary> libraryCache;
  std::string libraryCacheName;
  // Text: whether the next Character and Paragraph change the shape's
  // first run instead of adding one, and the run ends the CharCount
  // attributes add up to.
  bool reuseFirstCharRun = true;
  bool reuseFirstParaRun = true;
  int charRunCharCount = 0;
  int paraRunCharCount = 0;
  // The file's font table by its numbers, and whether a table was read.
  std::vector<std::string> fontTable;
  bool tablesRead = false;
  // The layer a Layer element describes, -1 for none.
  int currentLayer = -1;
  // The font cells that hold a file's font number until the fonts are
  // resolved, with the character set the file gave the run (owner null:
  // the drawing's default run).
  struct CFontRef {
    CCell* cell;
    CMapObject* owner;
    int charset;
  };
  std::vector<CFontRef> fontRefs;
  // The position of each cell's reference in fontRefs.
  std::unordered_map<const CCell*, std::size_t> fontRefIndex;
  // The shapes whose texts are still UTF-8, in the order they were read,
  // and the same shapes for the question whether one is listed.
  std::vector<CMapObject*> textsToConvert;
  std::unordered_set<CMapObject*> textsListed;
  // Colour cells the file gave an RGB colour: they take the nearest entry
  // of the palette once the whole file is read.
  struct CColourRef {
    CCell* cell;
    unsigned char* byte;
    CMapObject* owner;
    unsigned int rgb;
  };
  std::vector<CColourRef> colourRefs;
  // The rows the last Act, Control and Variable selected, -1 for none.
  int currentActionRow = -1;
  int currentControlRow = -1;
  int currentVariableRow = -1;
  // The file's hyperlink table by its 0-based numbers (empty entries where
  // the file gave none), and the objects waiting for a copy of an entry.
  std::vector<std::unique_ptr<CHyperlink>> hyperlinkTable;
  struct CHyperlinkRef {
    CMapObject* object;
    int number;
  };
  std::vector<CHyperlinkRef> hyperlinkRefs;
  // Page links resolved to their page: they take its id once the pages are
  // numbered for good.
  struct CPageLink {
    CMapObject* object;
    CMapPage* page;
  };
  std::vector<CPageLink> pageLinks;
  // The Resources table by position (numbered from 1): the payload a
  // raster or metafile resource holds, checked when it was read; and the
  // pictures that name a resource.
  struct CResource {
    int kind;
    std::vector<unsigned char> bytes;
  };
  std::vector<CResource> resources;
  int currentResource = -1;
  struct CResourceUser {
    CMapObject* object;
    int number;
  };
  std::vector<CResourceUser> resourceUsers;
  CXmlImportStatistics statistics;
  // The status window, once the parse has gone 1000 lines past a shape.
  std::unique_ptr<CXMLStatusDlg> status;
  int lastStatusLine = 0;

  CXmlImportState();
  ~CXmlImportState();
  CXmlImportState(const CXmlImportState&) = delete;
  CXmlImportState& operator=(const CXmlImportState&) = delete;

  // The two calls of one Scale element.
  int scaleCalls = 1;
  std::string scaleType;
  std::string scaleCustom;
  double scaleValue = 0.0;
};

class CXmlImportBuilder : public IXmlImportBuilder {
 public:
  explicit CXmlImportBuilder(CXmlImportState& state) : m_State(state) {}

  void NewImportDocument() override;
  bool OpenImportTemplate(const char* path) override;
  bool HasImportDocument() const override { return m_State.document != nullptr; }
  int GetDocumentUnit() const override;
  void RegisterTemplateObjects() override;
  void FinishImportedDocument() override;

  void SetImportSectionKind(int kind) override { m_State.sectionKind = kind; }
  void SetImportTitle(const CString& text) override;
  void SetImportSubject(const CString& text) override;
  void SetImportAuthor(const CString& text) override;
  void SetImportCompany(const CString& text) override;
  void SetImportDescription(const CString& text) override;
  void SetImportPageSizeType(int type) override;
  void SetImportPageWidthText(const char* text) override;
  void SetImportPageHeightText(const char* text) override;
  void SetImportPageWidth(int width) override;
  void SetImportPageHeight(int height) override;
  void SetImportPageOrientation(bool landscape) override;
  void SetImportUnit(int index) override;
  void SetImportUndoDepth(int depth) override;
  void SetImportSnap(double snap) override;
  void SetImportShadowOffset(double x, double y) override;
  void SetImportScale(double value, const char* typeText, const char* customText) override;

  void BeginPage(const CString& name, int id) override;
  void EnterShapesGroup() override;
  void UpdateParseStatusLine(int line) override;
  void LeaveShapesGroup() override;
  void SetImportObjectDescription(const CString& text) override;

  bool CreateImportShape(int id, int position, int kind) override;
  bool CreateFromLibraryMaster(const char* masterName, const char* libraryName, int id) override;
  bool CreateImportGuide(int id) override;
  void SetImportGuideHorizontal(bool horizontal) override;
  void SetImportGuidePosition(double x, double y) override;
  void SetImportLayerIndex(int number) override;
  void FinishImportShapeText() override;
  void SetImportTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) override;
  void SetImportEndPoints(const CXmlCellInput (&cells)[XmlEndPointSlots]) override;
  void SetImportConnectInfo(int beginId, int endId, int beginState, int endState) override;
  void SetImportMisc(const CXmlMiscInput& misc) override;

  void BeginImportGeometry(int index) override;
  bool AddImportStartRow(int index, const CXmlCellInput (&cells)[2]) override;
  bool AddImportLineToRow(int index, const CXmlCellInput (&cells)[2]) override;
  bool AddImportArcToRow(int index, const CXmlCellInput (&cells)[4]) override;
  bool AddImportEllipseToRow(int index, const CXmlCellInput (&cells)[6]) override;
  bool AddImportSplineStartRow(int index, const CXmlCellInput (&cells)[4]) override;
  bool AddImportSplineKnotRow(int index, const CXmlCellInput (&cells)[4]) override;
  void SetImportGeometryFlags(const CXmlCellInput& visible, const CXmlCellInput& filled) override;

  void BeginImportText() override;
  void SetImportTextTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) override;
  void SetImportTextFormula(const CString& formula) override;
  void SetImportText(const std::string& utf8) override;
  void AddImportCharCount(int count) override { m_State.charRunCharCount += count; }
  void AddImportParaCount(int count) override { m_State.paraRunCharCount += count; }
  void SetImportParagraph(const CXmlParagraphInput& paragraph) override;
  void SetImportCharacter(const CXmlCharacterInput& character) override;
  void SetImportTextBlockCells(const CXmlCellInput (&cells)[XmlTextBlockSlots]) override;
  void AddImportFontEntry(int number, const CString& faceName) override;
  void SetImportTablesRead() override { m_State.tablesRead = true; }
  void SetImportLine(const int (&values)[6]) override;
  void SetImportLinePen(const int (&values)[3]) override;
  void SetImportFill(int patternColour, int pattern, int colour, const CString& formula) override;
  void SetImportShadow(int patternColour, int pattern, int colour) override;
  void SetImportPaletteColour(int index, unsigned int colour) override;
  void BeginImportLayer(int number, int locked, int visible, int coloured) override;
  void SetImportLayerColour(unsigned int colour) override;
  void SetImportLayerName(const CString& name) override;
  void SetImportProtection(int word) override;
  void AddImportConnectionPoint(const CXmlCellInput& x, const CXmlCellInput& y) override;
  void BeginImportAction(int number) override;
  void SetImportActionRow(const CXmlActionInput& row) override;
  void BeginImportControl(int number) override;
  void SetImportControlRow(const CXmlControlInput& row) override;
  void BeginImportVariable(int number) override;
  void SetImportVariableRow(const CXmlCellInput& x, const CXmlCellInput& y) override;
  void AddImportHyperlinkEntry(const CString& target, int number, int kind, int page) override;
  bool AddImportHyperlinkRef(int number) override;
  void SetImportDoubleClick(int code) override;
  void AddImportResource(int kind) override;
  bool SetImportRasterData(const std::vector<unsigned char>& dib) override;
  bool SetImportMetafileData(const std::vector<unsigned char>& data) override;
  void SetImportResourceNumber(int number) override;
  bool SetImportOleData(const std::vector<unsigned char>& data) override;

  // A colour value of the file into cell: the palette form gives its
  // index, an RGB or CMYK colour the nearest palette entry once the file's
  // palette is read; other forms change nothing.
  void ColourRef(unsigned int value, CCell& cell, CMapObject* owner);
  void ColourRef(unsigned int value, unsigned char& place, CMapObject* owner);
  // The end of the document: the colour references, then the file's font
  // numbers become the document's fonts and the texts its code page.
  void ResolveImportColours();
  // The objects that named an entry of the file's hyperlink table take a
  // copy of it; a page link takes the id of the page at its position, and
  // a position of no page gives no link.
  void ResolveImportHyperlinks();
  void ResolveImportFonts();
  void ConvertImportedTexts();

  // The end of the document: the glue ids of the 1-D objects become the
  // objects they name on their page.
  void ResolveImportedGlue();

  // ---- the steps after the parse, in the driver's order ----
  void SaveConnectorControlPoints();
  // Every picture that names a resource takes its bitmap or metafile.
  void ProcessResources();
  // Page links take their page's id after the pages are renumbered.
  void ApplyImportPageLinks();
  void RenewGroupIds();
  void RestoreConnectorControlPoints();
  void ApplyDeferredCellValues();
  // Empties every list of the import; safe to call again.
  void FreeImportLists();

  // The frame whose warnings the builders issue; none in builder tests.
  void SetFrame(CXmlReaderFrame* frame) { m_pFrame = frame; }

 private:
  CXmlImportState& m_State;
  CXmlReaderFrame* m_pFrame = nullptr;

  void Warn(unsigned int id);
  CMapObject* CurrentParent() const;
  int CurrentPageIndex() const;
  int NextFreeImportId();
  // The object of the current page the file gave that id; null when none.
  CMapObject* FindImportedObject(int id) const;
  // Makes room for the page at position in every per-page list.
  void EnsureImportPage(std::size_t page);
  // Gives a listed object of the current page its id, in the id index too.
  void SetImportedObjectId(CMapObject* object, int id);
  // Takes object out of everything the import keeps, before it is deleted.
  void ForgetImportedObject(CMapObject* object);
  // Makes, reuses or replaces the object of kind for the file's id and
  // position, as CreateImportShape and CreateImportGuide share it; null
  // when there is no page or container to put it in.
  CMapObject* PlaceImportObject(int id, int position, int kind);
  // Puts made under parent, or in the place of replaced (which is deleted
  // and forgotten), and lists it on the current page.
  CMapObject* AdoptImportObject(std::unique_ptr<CMapObject> made, CGroupObject* parent, CMapObject* replaced);
  // The row builders' shared steps: the row of type at the 0-based index
  // with its cells set, or false.
  bool AddImportRow(int type, int index, const CXmlCellInput* cells, int count);
  CGeometryRow* CreateImportRow(CShapeObject* shape, CGeometrySection* section, int type, int index);
  // The connection points and control rows of a placed master follow a
  // new size the file gives it.
  void RescalePlacedMaster(CMapObject* object, double width, double height);
  void ApplyScale();
  void ResetTargetState();
  // A new shape's text block takes the drawing's default text format.
  void ApplyTextBlockDefaults(CMapObject* object);
  class CTextBlock* CurrentTextBlock() const;
  // Records that cell holds a number of the file's font table.
  void AddImportFontRef(CCell& cell, CMapObject* owner, int charset);
};
