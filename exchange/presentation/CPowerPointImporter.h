// The presentation import: a PowerPoint 97 presentation becomes the pages
// of a new document, one page per slide.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "exchange/presentation/PptFirstPass.h"
#include "exchange/presentation/PptMasterTextStyles.h"
#include "platform/base/CString.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/WinTypes.h"

class CFileStream;
class CMapObject;
class CMapPage;
class CPageContext;
class CPlexarDoc;
class CPlexarView;
class SvStorage;
class SvStorageStream;

// One hyperlink of the summary's "_PID_HLINKS", paired with its id from
// the document's object list.
struct CPptHyperlink {
  std::uint32_t id = 0;
  std::uint32_t hash = 0, application = 0, officeFlags = 0, info = 0;
  CString target;
  CString location;
};

// One header or footer text of the document (0 date, 1 slide number,
// 2 footer, 3 header) and the master placeholder that shows it.
struct CPptHeaderFooter {
  virtual ~CPptHeaderFooter() = default;
  // None until the document names the text.
  std::unique_ptr<CString> text;
  // Held by the importer's placeholder map; null without one.
  CMapObject* placeholder = nullptr;
  // Where in the placeholder's text the field stands; -1 for none.
  int textPosition = -1;
};

// One sound of the presentation's sound collection. Its data stays in
// memory: nothing the file names is ever written.
struct CPptSound {
  virtual ~CPptSound() = default;
  // The last component of the file name the presentation gives.
  CString name;
  int identifier = -1;
  std::vector<std::uint8_t> data;
};

struct CPptSoundList {
  virtual ~CPptSoundList() = default;
  std::vector<std::unique_ptr<CPptSound>> sounds;
};

// A shape's click action.
struct CPptInteractiveInfoAtom {
  std::uint32_t soundId = 0;
  std::uint32_t hyperlinkId = 0;
  std::uint8_t action = 0, oleVerb = 0, jump = 0, flags = 0, hyperlinkType = 0;
};

class CPowerPointImporter {
 public:
  // Opens the file and runs the first pass; nothing is shown and the
  // document is not touched yet. A file that cannot be read leaves the
  // importer closed, and Run then reports it.
  CPowerPointImporter(CPlexarDoc* document, LPCTSTR path);
  virtual ~CPowerPointImporter();
  CPowerPointImporter(const CPowerPointImporter&) = delete;
  CPowerPointImporter& operator=(const CPowerPointImporter&) = delete;

  // Reads the presentation into the document. False, after telling the user
  // "Can`t import the file.", when the file is no presentation this import
  // can read or reading it failed; false without a word when there is no
  // document.
  BOOL Run();

  // True when the streams opened and the first pass found the slides.
  bool IsReadable() const { return m_Readable; }

  // ---- Colours ----
  // The palette index of a colour reference; base, when 0 or above, is a
  // palette index the colour is blended with.
  BYTE ResolveColor(std::uint32_t colour, int base);
  // The palette index of a 24-bit colour, taking a new entry for a new
  // colour while the palette has room, else the nearest entry.
  BYTE AddPaletteColor(COLORREF rgb);

  // ---- Pages ----
  // A page starting as a copy of the current master page's objects; with
  // addToDocument appended to the document's pages.
  CMapPage* NewPage(bool addToDocument);
  CPlexarView* FindMapView();

  // The sounds of the SoundCollection container at offset of the document
  // stream; the document pass itself leaves sounds unread.
  void ReadSoundCollectionAt(std::uint32_t offset);
  // Null until a sound was read.
  const CPptSoundList* GetSounds() const { return m_pSounds.get(); }

  // Read by the tests.
  const CPptHeaderFooter& GetHeaderFooter(int kind) const { return m_HeaderFooters[kind & 3]; }
  const CPptFirstPass& GetFirstPass() const { return m_FirstPass; }
  int GetSlidesRead() const { return m_SlidesRead; }
  std::uint32_t GetSlideCount() const { return m_SlideCount; }
  const std::vector<CPptHyperlink>& GetHyperlinks() const { return m_Hyperlinks; }
  // The document font of each presentation font, -1 for one it lacks.
  const std::vector<int>& GetFontMap() const { return m_FontMap; }
  std::size_t GetPictureCount() const { return m_PictureStore.size(); }
  CMapPage* GetMainMasterPage() const { return m_pMainMasterPage.get(); }
  // The shape-property map of the shape being read.
  std::map<std::uint16_t, std::uint32_t>& ShapeProperties() { return m_ShapeProperties; }
  // Null until the document pass met a main master.
  const CPptMasterTextStyles* GetMasterTextStyles() const { return m_pMasterStyles.get(); }
  void SetColorScheme(const CPptColorScheme* scheme) { m_pColorScheme = scheme; }
  // Puts the document stream at offset, for the scans below.
  void SeekDocumentStream(std::uint32_t offset);

  // ---- Shape scans: each reads the shape container whose body starts at
  // the stream's position, of length bytes, and puts the stream back ----
  // Whether its fill is a picture or texture: the fill type a property
  // table set before the table's first fill picture (0x186) or its name
  // (0x187); false without either.
  BOOL HasPictureFill(std::uint32_t length);
  // Its size in tenths of a millimetre: from its geometry's right and
  // bottom when both are above 0, else from its child anchor, else from
  // its client anchor, else 100 by 100.
  void GetShapeSize(std::uint32_t length, int& width, int& height);
  // The shape-property map of the shape, as the shape reader's pre-scan
  // fills it.
  void PrescanShapeAt(std::uint32_t length);
  // Whether it holds a PlaceholderAtom, in its client data or beside it.
  bool HasPlaceholder(std::uint32_t length);
  // The group anchor of the first shape container up to length that is a
  // group's own record: 0xF00F (child anchor) or 0xF010 (client anchor)
  // with rect in tenths of a millimetre, or 0 without one.
  int GetGroupAnchor(RECT& rect, std::uint32_t length);

  // Walks the container body of length bytes at the stream's position to
  // its end, stepping into drawing containers and over everything else;
  // answers the bytes walked (fewer when a damaged record ends the walk),
  // with the stream after them.
  std::uint32_t SkipToDrawings(std::uint32_t length);

  // The rectangle's corners turned by angle (radians) about centre, or
  // about its own centre (the integer mean of its sides) without one; the
  // rectangle becomes the smallest one holding both turned corners.
  static void RotateRect(RECT& rect, double angle, const POINT* centre = nullptr);

 private:
  bool ReadPresentation(IProgressStepper* progress);
  void ReadMasterColorScheme(CBinaryStream& stream);
  void ReadSummaryInformation();
  void ReadDocumentContainer(std::uint32_t length);
  void ReadFontEntity(std::uint32_t length);
  void ReadSoundCollection(std::uint32_t length);
  void ReadSound(std::uint32_t length);
  // The texts of one SlideListWithText, numbered 100 per slide.
  void ReadOutlineTexts(std::uint32_t length);
  // An OutlineTextRefAtom's text, of the slide being read, into a shape.
  void ApplyOutlineText(std::uint32_t index, CMapObject* object);

  // ---- Pictures ----
  void ReadDrawingGroup(std::uint32_t length, int depth);
  void ReadPictureStore(std::uint32_t length);
  // The picture record's offset in "Pictures" of a 1-based store index;
  // -1 without one.
  std::int64_t GetPictureOffset(int index);
  // A picture object holding picture index of the store, or null when the
  // picture is of a kind not read or cannot be read.
  CMapObject* LoadPictureData(int index);
  CMapObject* ReadPicture(std::uint32_t length);
  // A PICT picture of the store as the group of shapes the map view makes
  // of it; null when it cannot be read, gives no shapes or there is no view.
  CMapObject* LoadPictPicture(int index);
  // With the stream at a picture record: the pixel rows of a one-bit 8 x 8
  // bitmap, n 32-bit rows (or 32 raw bytes when n is 0) as stored; false,
  // with rows untouched, for any other picture.
  bool ReadPatternBits(CBinaryStream& stream, std::uint32_t* rows, int n);
  // A shape's fill picture taken as the fill pattern it draws, when it is
  // one of the known 8 x 8 patterns.
  void ApplyPatternPicture(CMapObject* object, std::uint32_t index);
  void ReadMainMaster(std::uint32_t length);
  void ReadSlide(std::uint32_t length, CMapPage* page);
  void ReadSlides(IProgressStepper* progress);
  void ReadMasters();
  bool IsMainMasterDrawing(std::uint32_t length);
  const CPptColorScheme* SchemeOf(const CPptSlideEntry& entry) const;

  // ---- Drawings and shapes ----
  void ReadDrawingContainer(std::uint32_t length, CMapPage* page);
  void ReadDrawing(std::uint32_t length, CMapPage* page);
  bool IsShapeWanted(std::uint32_t length);
  void ReadGroup(std::uint32_t length, CMapObject* group, int offsetX, int offsetY, bool nested, int depth);
  void ReadShape(std::uint32_t length, CMapObject* group, int& offsetX, int& offsetY);
  void PrescanShape(bool& hasPlaceholder, bool& hasPictureFill, std::uint32_t length);
  // What one walk over a shape container finds; the stream is put back.
  struct ShapeScan {
    bool hasPlaceholder = false;
    bool hasChildAnchor = false;
    bool hasClientAnchor = false;
    // Right minus left and bottom minus top, in tenths of a millimetre.
    int childWidth = 0, childHeight = 0;
    int clientWidth = 0, clientHeight = 0;
    // The body and entry count of the last property table; -1 without one.
    std::int64_t table = -1;
    int tableCount = 0;
    std::uint32_t tableEnd = 0;
  };
  ShapeScan ScanShape(std::uint32_t length);
  // The shape-property map from a scan: the defaults, the anchor's size,
  // then the table's geometry and colours; hasPictureFill, when given,
  // receives whether the table's fill type is a picture or texture.
  void FillShapeProperties(const ShapeScan& scan, bool* hasPictureFill);
  // The object's first geometry section holds proportional rows: each cell
  // its outline bound to the shape's size is marked so.
  void MarkProportionalRows(CMapObject* object);
  // The finishing step of a new object on its page: it takes the size of a
  // text it already holds.
  void FinishNewObject(CMapObject* object);
  void PlaceInGroup(CMapObject* object, CMapObject* group, int index);
  void ResetShapeCells(CMapObject* object);
  // New ids, of the page being read, for a group's members at every depth.
  void RenumberMembers(CMapObject* group);
  // Reports the frame cells an anchor wrote as changed, so that the object
  // and what depends on it follow them; without a page context (no window)
  // the object carries out its own pending updates.
  void CommitCells(CPageContext* context, CMapObject* object);
  // The anchor's size where the object did not take it (a master whose
  // size follows its text), in one batch edit.
  void KeepAnchorSize(CPageContext* context, CMapObject* object, int width, int height);
  void ReadShapeProperties(std::uint32_t length, CMapObject* object, int count);
  void ApplyFillProperty(CMapObject* object, std::uint16_t id, std::uint32_t value, bool onChild, int& fillFlags);
  void ApplyLineProperty(CMapObject* object, std::uint16_t id, std::uint32_t value);
  void ReadCustomGeometry(CMapObject* object, std::uint32_t& offset, std::uint32_t tableStart);
  // metaPosition, when given, receives the character position of a field
  // met while the main master is read, else -1.
  void ReadClientTextbox(std::uint32_t length, CMapObject* object, int* metaPosition = nullptr);
  // A HeadersFooters container into a slide's four strings, or into the
  // document's records when strings is null.
  void ReadHeadersFooters(std::uint32_t length, CString* strings);
  // The master's header and footer placeholders, with the slide's texts
  // or else the document's, on the page being read.
  void PlaceHeadersFooters(const CString* strings);
  int ReadTextChars(CMapObject* object, std::uint32_t length);
  int ReadTextBytes(CMapObject* object, std::uint32_t length);
  void ApplyStyleRuns(CMapObject* object, std::uint32_t length, int paragraphs, int textLength, int textType);
  // Level 0 of a text type's master styles over the whole text.
  void ApplyMasterStyle(CMapObject* object, int textType);
  // One level of a text type's master styles over characters start to end.
  void ApplyMasterStyleRange(CMapObject* object, int textType, int level, int start, int end);
  // A TextBytesAtom, TextCharsAtom or CString at the current position read
  // into text; false, with the stream put back, for any other record.
  bool ReadStringAtom(CBinaryStream& stream, CString& text, bool stepBack);
  // count UTF-16 characters at the stream's position into out in the
  // program's code page; empty when the stream cannot give them.
  void ReadUnicodeText(CBinaryStream& stream, std::uint32_t count, std::string& out);
  void ReadNotes(const CPptSlideEntry& slide, CMapPage* page, std::uint32_t notesId);

  // ---- Click actions ----
  // A copy of the master placeholder a shape names by property 0x301, or
  // null; the stream stays where it was.
  CMapObject* ReadMasterShape(std::uint32_t length);
  void ReadShapeClientData(std::uint32_t length, CMapObject* object, int& placeholderKind);
  void ReadInteractiveInfo(std::uint32_t length, CMapObject* object);
  // The atom's fields at the stream's position; false when the stream
  // could not give them.
  static bool ReadInteractiveInfoAtom(CBinaryStream& stream, CPptInteractiveInfoAtom& atom);
  // An AnimationInfo container's effect, which the map has no use for.
  void ReadAnimationInfo(std::uint32_t length, CMapObject* object);
  void ApplyInteractiveInfo(const CPptInteractiveInfoAtom& atom, CMapObject* object, const CString& text);
  void ReadHyperlinks(const class CPropertySetReader& reader);
  void ReadHyperlinkIds(std::uint32_t length);
  // Page links wait until every slide has its page.
  void LinkToSlide(CMapObject* object, int slideIndex);
  void ResolveSlideLinks();
  const CPptColorScheme& FirstMasterScheme() const;
  int MasterObjectCount() const;

  CPlexarDoc* m_pDocument;
  std::unique_ptr<CFileStream> m_pFile;
  std::unique_ptr<SvStorage> m_pStorage;
  std::unique_ptr<SvStorageStream> m_pDocumentStream;
  std::unique_ptr<SvStorageStream> m_pPictures;
  bool m_Readable = false;
  CPptFirstPass m_FirstPass;

  int m_SlidesRead = 0;
  std::uint32_t m_SlideCount = 0;
  int m_MasterObjectCount = 0;
  std::int64_t m_MainMasterDrawing = -1;
  bool m_FollowObjects = true;
  bool m_FollowScheme = true;
  bool m_FollowBackground = true;
  bool m_ReadingMainMaster = false;
  bool m_ReadingMasters = false;
  bool m_SchemeRead = false;
  bool m_HasShapeType = false;
  bool m_IsTextEffectShape = false;
  // The shape being read is of type 0, a copy of the library's rectangle
  // until its own outline is read.
  bool m_OutlineReplacesMaster = false;
  int m_PaletteUsed = 0;

  const CPptColorScheme* m_pColorScheme = nullptr;
  std::map<std::uint16_t, std::uint32_t> m_ShapeProperties;
  CMapPage* m_pMasterPage = nullptr;
  CMapPage* m_pPageBeingRead = nullptr;
  std::unique_ptr<CMapPage> m_pMainMasterPage;
  // Master slide id to its page: the main master page or one of the
  // master pages the importer keeps.
  std::map<std::uint32_t, CMapPage*> m_MasterPages;
  std::vector<std::unique_ptr<CMapPage>> m_OwnedMasterPages;
  // Master pages whose first object is their own background (a default
  // white one is not read), under which a slide's background goes.
  std::set<const CMapPage*> m_MasterPagesWithBackground;
  std::vector<CPptHyperlink> m_Hyperlinks;
  std::unique_ptr<CPptMasterTextStyles> m_pMasterStyles;
  CPptHeaderFooter m_HeaderFooters[4];
  std::unique_ptr<CPptSoundList> m_pSounds;
  // The slide lists' texts by number, each held by a shape of its own
  // whose text block carries it.
  std::map<int, std::unique_ptr<CMapObject>> m_OutlineTexts;
  std::vector<int> m_FontMap;
  // Offset and record size of each picture store entry, in store order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_PictureStore;
  // Master placeholders by shape id; the copies on slides are made from them.
  std::map<std::uint32_t, std::unique_ptr<CMapObject>> m_Placeholders;
  // The page each slide became, in slide order.
  std::vector<CMapPage*> m_SlidePages;
  std::vector<std::pair<CMapObject*, int>> m_PendingSlideLinks;
};
