// The presentation export: a document written as a PowerPoint 97
// presentation with one slide (and one notes page) per page, sharing one
// main master and one notes master.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/officedrawing/CDrawingRecordWriter.h"
#include "export/pictures/ExportCommands.h"
#include "platform/base/CString.h"
#include "storage/CMemoryStream.h"
#include "storage/CRectangle.h"
#include "storage/StorageErrors.h"

class CHyperlink;
class CMapObject;
class CMapPage;
class CPlexarDoc;
class CShapePropertyTable;
class CTextBlock;
class SvStorage;

// Stream positions the export patches later, by key: the persist
// references, the containers they name, and the document's middle.
namespace ppt_export {
constexpr std::uint32_t kMarkerMasterRef = 0x80010000;
constexpr std::uint32_t kMarkerNotesMasterRef = 0x80020000;
constexpr std::uint32_t kMarkerSlideRef = 0x80030000;
constexpr std::uint32_t kMarkerNotesRef = 0x80040000;
constexpr std::uint32_t kMarkerMiddle = 0x80080000;
constexpr std::uint32_t kMarkerMaster = 0x80100000;
constexpr std::uint32_t kMarkerNotesMaster = 0x80200000;
constexpr std::uint32_t kMarkerSlide = 0x80400000;
constexpr std::uint32_t kMarkerNotes = 0x80800000;
constexpr std::uint32_t kMarkerEnd = 0x81000000;
constexpr std::uint32_t kMarkerObjects = 0x88000000;
}  // namespace ppt_export

// One exported hyperlink: its text and kind word (2 an Internet address;
// 0x80000000 + slide × 256 + 1 a slide of the presentation).
struct CHyperlinkEntry {
  CString m_Text;
  std::uint32_t m_Kind = 0;
};

// What an export did besides succeeding or not.
struct CPresentationExportReport {
  // Pictures that could not be encoded or read and were left out.
  std::uint32_t leftOutPictures = 0;
  // The first storage error met, STG_OK when none.
  StorageError error = STG_OK;
};

// Builds the whole presentation as a compound-file image in memory. False
// when any step or any stream of it failed; image then holds nothing usable.
bool BuildPresentationImage(CPlexarDoc& document, CMemoryStream& image, CPresentationExportReport* report = nullptr);

// Writes the presentation to path: the file is replaced only once the whole
// image is built and written, so a failure leaves the old file as it was and
// no temporary file behind. Says nothing to the user.
bool ExportPresentation(const CString& path, CPlexarDoc& document, CPresentationExportReport* report = nullptr);

// The writer the export commands reach: ExportPresentation, and the user
// told when it failed or left pictures out.
class CPresentationExportWriter : public IPresentationExportWriter {
 public:
  BOOL ExportPresentation(const CString& path, CPlexarDoc& document) override;
};

class CPowerPointExporter {
 public:
  // Runs the whole export into the storage (none: fails at once).
  CPowerPointExporter(SvStorage* storage, CPlexarDoc& document);
  ~CPowerPointExporter();
  CPowerPointExporter(const CPowerPointExporter&) = delete;
  CPowerPointExporter& operator=(const CPowerPointExporter&) = delete;

  bool Succeeded() const { return m_Success != 0; }
  std::uint32_t GetLeftOutPictures() const { return m_pWriter ? m_pWriter->GetLeftOutCount() : 0; }
  StorageError GetError() const { return m_Error; }
  std::uint32_t GetSlideCount() const { return static_cast<std::uint32_t>(m_Pages.size()); }
  const std::vector<CHyperlinkEntry>& GetHyperlinks() const { return m_Hyperlinks; }
  const std::vector<int>& GetFontList() const { return m_FontList; }

  // The client text box of a text block at the current end of the document
  // stream.
  void WriteTextBox(CTextBlock& text);
  // The click action of a link into stream; an Internet or slide link is
  // also listed for the external-object list and "_PID_HLINKS". Nothing for
  // no link, kind -1 or a slide that is not exported.
  void WriteInteractiveInfo(CMemoryStream& stream, const CHyperlink* link);
  bool WriteHyperlinkBlob(CBinaryStream& stream);
  // The document-information list; without a stream only its size.
  std::uint32_t WriteDocumentInfoList(CBinaryStream* stream);

  // The slide a page id is exported as; -1 for a page that is not.
  int FindSlideOfPage(int pageId) const;
  // The angle (radians, [0, 2π)) an object is written with: a rotation of
  // exactly 45, 135, 225 or 315 degrees is written one degree more, as a
  // reader's quarter-turn rule is ambiguous there, unless the Angle cell is
  // guarded. The cell itself is never changed.
  static double ExportAngle(const CMapObject& object);
  static bool IsPlainRectangle(CMapObject* object);
  static bool IsTextOnlyGroupLead(CMapObject* object, CMapObject* owner);

  COfficeDrawingWriter* GetWriter() const { return m_pWriter.get(); }
  CMemoryStream& GetDocumentStream() { return m_Document; }

 private:
  struct ParentState {
    double offsetX = 0;
    double offsetY = 0;
    const CHyperlink* link = nullptr;
    double groupAngle = 0;
    bool flipH = false;
    bool flipV = false;
    CMapObject* owner = nullptr;
  };
  struct CharLevel {
    std::uint16_t style = 0, font = 0, farEastFont = 0xFFFF, size = 0, position = 0;
    std::uint32_t color = 0xFE000000;
  };
  struct ParaLevel {
    std::uint8_t bulletOn = 0;
    std::uint16_t bulletChar = 0, bulletFont = 0, bulletSize = 100;
    std::uint32_t bulletColor = 0xFE000000;
    std::uint16_t alignment = 0, lineSpacing = 100, spaceBefore = 0, spaceAfter = 0, leftMargin = 0, indent = 0,
                  defaultTab = 125;
  };
  struct TextStyle {
    CharLevel chars[5];
    ParaLevel paras[5];
  };

  bool Run(SvStorage* storage);
  void WriteCurrentUser();
  void WriteDocumentOuter();
  bool InsertMiddleRecords();
  void WritePersistDirectory();
  bool WriteStreams(SvStorage& storage);
  bool WriteSummary(SvStorage& storage);

  // Masters, slides and styles.
  void BuildTextStyles();
  void WriteMainMaster();
  void WriteNotesMaster();
  bool WriteSlide(std::uint32_t index);
  bool WriteNotes(std::uint32_t index);
  void WriteDrawingFrame(int kind, CMapPage* page);
  void WriteBackground(int kind);
  void WriteColorScheme(int scheme, std::uint16_t instance);
  void WriteTextMasterStyle(int type);
  void WriteEnvironment();
  std::uint32_t GetEnvironmentSize() const;

  // Shapes of a slide.
  void WriteShapes(CShapeIdList& ids, int kind, CMapPage* page);
  void WriteObject(CShapeIdList& ids, CMapObject* object, const ParentState& parent, bool inGroup);
  void WriteShape(CShapeIdList& ids, CMapObject* object, const ParentState& parent, double angle);
  void WriteTextShape(CShapeIdList& ids, CMapObject* object, const ParentState& parent, double angle);
  void WriteGroup(CShapeIdList& ids, CMapObject* group, const ParentState& parent, double angle);
  void WritePictureShape(CShapeIdList& ids, CMapObject* object, const ParentState& parent);
  std::unique_ptr<CMemoryStream> MakeInteractiveInfo(CMapObject* object, const ParentState& parent);
  void WriteClientData(CMemoryStream* info);
  std::uint32_t NextTextId() { return m_NextTextId += 96; }
  std::uint16_t FontReference(int fontIndex);

  CPlexarDoc& m_Doc;
  std::vector<CMapPage*> m_Pages;
  std::uint32_t m_MasterCount = 1;
  CMemoryStream m_CurrentUser{64, 64};
  CMemoryStream m_Pictures{0, 0x10000};
  CMemoryStream m_Document{0, 0x10000};
  CMemoryStream m_HyperlinkObjects{512, 64};
  std::unique_ptr<COfficeDrawingWriter> m_pWriter;
  std::vector<int> m_FontList;
  std::vector<CHyperlinkEntry> m_Hyperlinks;
  std::uint32_t m_HyperlinkCounter = 0;
  TextStyle m_TextStyles[9];
  std::uint32_t m_NextTextId = 8007524;
  std::int32_t m_SlideWidth = 0;
  std::int32_t m_SlideHeight = 0;
  std::uint16_t m_SlideSizeType = 6;
  StorageError m_Error = STG_OK;
  std::uint8_t m_Success = 0;
};
