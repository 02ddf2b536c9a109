// The presentation export's run: the streams, the document container with
// its middle records inserted afterwards, the persist directory, the user
// edit and the summary property set; and the safe writing of the file.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "exchange/presentation/CPowerPointExporter.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"
#include "storage/CClassId.h"
#include "storage/CPropertyDictionary.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySet.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"

namespace {

using namespace ppt_export;


// Both compound-file streams and property sets are opened read-write and
// exclusive.
constexpr StorageMode kPptExportStreamMode = 0x0803;

// The version takes the low 4 bits of the first word and the instance the 12 above: version 0xF
// with instance 1 gives 0x001F. The length leaves out these 8 bytes, and nothing corrects it
// later, so it must match what the caller writes next.
void PptExportHeader(CBinaryStream& stream, std::uint16_t version, std::uint16_t instance, std::uint16_t type,
                     std::uint32_t length) {
  stream.WriteUInt16(static_cast<std::uint16_t>(instance << 4 | (version & 0xF)));
  stream.WriteUInt16(type);
  stream.WriteUInt32(length);
}

// The comparisons are exact, so a page even slightly off one of these sizes gets 6, as does each
// size not listed.
std::uint16_t SlideSizeType(double width, double height) {
  if (width == 2540 && height == 1905) return 0;
  if (width == 2032 && height == 254) return 5;
  if (width == 2857.5 && height == 1905) return 3;
  if (width == 2751.666 && height == 1905) return 2;
  return 6;
}

// 576 units to the inch of 254 tenths of a millimetre: 2540 gives 5760 and 1905 gives 4320. NaN
// passes through clamp unchanged and values out of range cannot be cast to an integer, so both are
// dealt with before the cast.
std::int32_t ToSlideUnits(double tenthsMm) {
  const double value = tenthsMm * 576.0 / 254.0;
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// The property-set writer with its stream's error, which Write leaves
// unanswered.
class CPptSummaryWriter : public CPropertySetWriter {
 public:
  using CPropertySetWriter::CPropertySetWriter;
  bool HasStream() const { return m_stream != nullptr; }
  StorageError GetStreamError() const { return m_stream != nullptr ? m_stream->GetError() : STG_E_CANT_CREATE; }
  void FlushStream() {
    if (m_stream != nullptr) m_stream->Flush();
  }
};

// Copies a finished memory stream into a stream of the storage. On failure error is never STG_OK,
// so the caller can pass it on as it is. An empty stream is still created, just without a write.
bool WriteWholeStream(SvStorage& storage, const char* name, CMemoryStream& data, StorageError& error) {
  std::unique_ptr<SvStorageStream> stream(storage.OpenStream(name, kPptExportStreamMode, 0));
  if (!stream || stream->GetError() != STG_OK) {
    error = stream ? stream->GetError() : storage.GetError();
    if (error == STG_OK) error = STG_E_CANT_CREATE;
    return false;
  }
  data.Flush();
  const std::uint32_t size = data.GetEndOfData();
  const auto* bytes = static_cast<const std::uint8_t*>(data.GetBlock());
  if (size > 0 && stream->Write(bytes, size) != size) stream->SetError(STG_E_CANT_WRITE);
  stream->Flush();
  // A failed commit is recorded only when no earlier error is there, so the first cause is the one
  // reported.
  if (!stream->Commit() && stream->GetError() == STG_OK) stream->SetError(STG_E_CANT_WRITE);
  error = stream->GetError();
  return error == STG_OK;
}

}  // namespace

// ---- Run ----

CPowerPointExporter::CPowerPointExporter(SvStorage* storage, CPlexarDoc& document) : m_Doc(document) {
  // The whole export runs inside the constructor; callers then ask the object for its result and
  // error.
  m_Success = Run(storage) ? 1 : 0;
}

CPowerPointExporter::~CPowerPointExporter() = default;

// The result counts the pages in m_Pages, not the drawing's page slots: empty slots are skipped
// there, so the two numberings can differ. -1 means that the page has no slide.
int CPowerPointExporter::FindSlideOfPage(int pageId) const {
  for (std::size_t i = 0; i < m_Pages.size(); ++i)
    if (m_Pages[i]->GetPageId() == pageId) return static_cast<int>(i);
  return -1;
}

// Everything is built in memory streams first and copied to the storage at the end. The order
// matters: the outer document comes first and leaves markers, the masters, slides and notes
// follow, then the middle records are inserted, and only then can the persist directory record
// final offsets.
bool CPowerPointExporter::Run(SvStorage* storage) {
  CDrawing& drawing = *m_Doc.GetDrawing();
  const int arial = drawing.FindFont("Arial", 0);
  // The list is never empty: its first entry is Arial, or the drawing's font 0 when Arial is not
  // found.
  m_FontList.push_back(arial >= 0 ? arial : 0);
  // Prepared again here for callers other than the export command; later
  // preparations only refresh a page.
  CPageContext* context = m_Doc.GetActivePageContext();
  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    CMapPage* page = drawing.GetPage(i);
    // An empty slot of the page list has no slide.
    if (page == nullptr) continue;
    if (context != nullptr) m_Doc.PreparePage(page, context);
    m_Pages.push_back(page);
  }
  m_SlideWidth = ToSlideUnits(drawing.GetPageWidth());
  m_SlideHeight = ToSlideUnits(drawing.GetPageHeight());
  m_SlideSizeType = SlideSizeType(drawing.GetPageWidth(), drawing.GetPageHeight());
  if (storage == nullptr) {
    m_Error = STG_E_CANT_CREATE;
    return false;
  }
  storage->SetClass(CClassId(0x64818D10, 0x4F9B, 0x11CF, 0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8), 0,
                    "MS PowerPoint 97");
  WriteCurrentUser();
  // One drawing for each master, two for each page (slide and notes) and one for the notes master:
  // 1 master and 3 slides give 1 + 6 + 1 = 8.
  m_pWriter = std::make_unique<COfficeDrawingWriter>(m_Document, m_MasterCount + 2 * GetSlideCount() + 1);
  BuildTextStyles();
  WriteDocumentOuter();
  WriteMainMaster();
  WriteNotesMaster();
  for (std::uint32_t i = 0; i < GetSlideCount(); ++i)
    if (!WriteSlide(i)) return false;
  for (std::uint32_t i = 0; i < GetSlideCount(); ++i)
    if (!WriteNotes(i)) return false;
  // The size of these records depends on the font list, the hyperlink objects and the drawing
  // group, so they wait until the slides and notes are written.
  if (!InsertMiddleRecords()) return false;
  m_pWriter->FinishDrawingGroup(nullptr);
  WritePersistDirectory();
  // The many writes above go unchecked; an error of any of these streams is picked up here, before
  // anything is copied to the storage.
  for (CBinaryStream* stream : {static_cast<CBinaryStream*>(&m_CurrentUser), static_cast<CBinaryStream*>(&m_Pictures),
                                static_cast<CBinaryStream*>(&m_Document), static_cast<CBinaryStream*>(&m_HyperlinkObjects)}) {
    if (stream->GetError() != STG_OK) {
      m_Error = stream->GetError();
      return false;
    }
  }
  return WriteStreams(*storage) && WriteSummary(*storage);
}

bool CPowerPointExporter::WriteStreams(SvStorage& storage) {
  // In the order a presentation names them.
  return WriteWholeStream(storage, "Pictures", m_Pictures, m_Error) &&
         WriteWholeStream(storage, "Current User", m_CurrentUser, m_Error) &&
         WriteWholeStream(storage, "PowerPoint Document", m_Document, m_Error);
}

void CPowerPointExporter::WriteCurrentUser() {
  static constexpr char kUser[] = "Current User";
  constexpr std::uint32_t n = sizeof kUser - 1;
  // The name's length rounded up to the next larger multiple of 4, which leaves room for the byte
  // after it, plus the 20 fixed bytes: 12 gives 16 + 20 = 36. The loop at the end then fills 3
  // bytes.
  constexpr std::uint32_t length = (n + 4) / 4 * 4 + 20;
  CBinaryStream& s = m_CurrentUser;
  PptExportHeader(s, 0, 0, 0x0FF6, length);
  s.WriteUInt32(20);
  s.WriteUInt32(0xE391C05F);
  // A placeholder at offset 16 of the stream, 8 header bytes and two fields in.
  // WritePersistDirectory seeks there to enter the offset of the user edit, so nothing before it
  // may change in size.
  s.WriteUInt32(0);
  s.WriteUInt16(n);
  s.WriteUInt16(0x03F4);
  s.WriteUChar(3);
  s.WriteUChar(0);
  s.WriteUInt16(0);
  s.Write(kUser, n);
  s.WriteUChar(8);
  for (std::uint32_t written = 20 + n + 1; written < length; ++written) s.WriteUChar(0);
}

// Writes the document container as it stands without its middle records. References to masters,
// slides and notes are written as 0 under a marker, because their numbers are known only when
// WritePersistDirectory runs.
void CPowerPointExporter::WriteDocumentOuter() {
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  w.BeginContainer(0x03E8, 0);
  w.WriteAtomHeader(40, 0x03E9, 1, 0);
  s.WriteInt32(m_SlideWidth);
  s.WriteInt32(m_SlideHeight);
  s.WriteInt32(m_SlideWidth);
  s.WriteInt32(m_SlideHeight);
  s.WriteInt32(1);
  s.WriteInt32(2);
  w.AddMarker(kMarkerNotesMasterRef, s.Tell());
  s.WriteUInt32(0);
  s.WriteUInt32(0);
  s.WriteUInt16(1);
  s.WriteUInt16(m_SlideSizeType);
  for (std::uint8_t flag : {0, 0, 0, 1}) s.WriteUChar(flag);
  // Only the position is kept here; InsertMiddleRecords opens the gap at this point later.
  w.AddMarker(kMarkerMiddle, s.Tell());
  // Instance 0 lists the slides and 2 the notes. Instance 1, the list of masters, is among the
  // middle records.
  for (std::uint16_t instance : {0, 2}) {
    w.BeginContainer(0x0FF0, instance);
    for (std::uint32_t i = 0; i < GetSlideCount(); ++i) {
      w.WriteAtomHeader(20, 0x03F3, 0, 0);
      w.AddMarker((instance == 0 ? kMarkerSlideRef : kMarkerNotesRef) + i, s.Tell());
      s.WriteUInt32(0);
      s.WriteUInt32(instance == 0 ? 0 : 4);
      s.WriteUInt32(0);
      // The same 256 + i is written by WriteSlide and WriteNotes, which ties each list entry to
      // its slide and its notes; the three must change together.
      s.WriteUInt32(256 + i);
      s.WriteUInt32(0);
    }
    w.EndContainer();
  }
  w.WriteAtomHeader(80, 0x0401, 1, 0);
  s.WriteUInt32(0x01000000);
  s.WriteUInt32(0x7FFFFFFF);
  s.WriteUInt16(0);
  s.WriteUInt16(0);
  for (int i = 0; i < 32; ++i) s.WriteUInt16(0);
  s.WriteUInt32(0);
  w.WriteAtomHeader(0, 0x03EA, 0, 0);
  w.EndContainer();
}

// Adds up the exact size of the middle records, opens a gap of that size at the marker and fills
// it. Sizes and writers must agree to the byte, or the records overwrite what follows or leave a
// hole. With one font, one master and no hyperlinks the sum is 248 + 36 + 326 = 610 plus the
// drawing group.
bool CPowerPointExporter::InsertMiddleRecords() {
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  if (!w.HasMarker(kMarkerMiddle)) return false;
  // The end is marked before the gap is opened, since the insertion moves it; the marker leads
  // back there afterwards so that the persist directory is appended and not written over the
  // slides.
  w.SetMarker(kMarkerEnd, s.Tell());
  w.SeekToMarker(kMarkerMiddle);
  m_HyperlinkObjects.Flush();
  const std::uint32_t objects = m_HyperlinkObjects.GetEndOfData();
  std::uint64_t size = GetEnvironmentSize();
  // 8 bytes for the container's header and 12 for the atom with the counter. The container's own
  // length below leaves out its header, hence objects + 12.
  if (objects > 0) size += 20 + std::uint64_t{objects};
  size += w.GetDrawingGroupSize();
  size += 8 + 28 * std::uint64_t{m_MasterCount};
  size += WriteDocumentInfoList(nullptr);
  if (size > 0x7FFFFFFF) {
    m_Error = STG_E_CANT_WRITE;
    return false;
  }
  w.InsertSpace(static_cast<std::uint32_t>(size), 1);
  if (objects > 0) {
    PptExportHeader(s, 0xF, 0, 0x0409, objects + 12);
    PptExportHeader(s, 0, 0, 0x040A, 4);
    s.WriteUInt32(m_HyperlinkCounter);
    w.SetMarker(kMarkerObjects, s.Tell());
    s.Write(m_HyperlinkObjects.GetBlock(), objects);
  }
  WriteEnvironment();
  w.WriteDrawingGroup(s);
  PptExportHeader(s, 0xF, 1, 0x0FF0, 28 * m_MasterCount);
  for (std::uint32_t i = 0; i < m_MasterCount; ++i) {
    PptExportHeader(s, 0, 0, 0x03F3, 20);
    w.AddMarker(kMarkerMasterRef + i, s.Tell());
    s.WriteUInt32(0);
    s.WriteUInt32(0);
    s.WriteUInt32(0);
    // WriteSlide and WriteNotesMaster write 0x80000000, the id given here to the first master.
    s.WriteUInt32(0x80000000 + i);
    s.WriteUInt32(0);
  }
  WriteDocumentInfoList(&s);
  if (!w.HasMarker(kMarkerEnd)) return false;
  w.SeekToMarker(kMarkerEnd);
  return true;
}

// Numbers the containers in the order of their entries, writes their offsets and patches each
// number into its waiting reference. With 1 master and 2 slides the document is 1, the master 2,
// the notes master 3, the slides 4 and 5 and the notes 6 and 7.
void CPowerPointExporter::WritePersistDirectory() {
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  const std::uint32_t directory = s.Tell();
  // Room for the 8-byte header and the count word, which are filled in once the number of entries
  // is known.
  for (int i = 0; i < 3; ++i) s.WriteUInt32(0);
  std::uint32_t count = 1;
  // The first entry is the document container, which starts at offset 0 of the stream.
  s.WriteUInt32(0);
  auto entry = [&](std::uint32_t container, std::uint32_t reference) {
    // A container that was not written takes no number, and its reference keeps the 0.
    if (!w.HasMarker(container)) return;
    s.WriteUInt32(w.FindMarker(container));
    ++count;
    w.PatchMarker(reference, count);
  };
  for (std::uint32_t i = 0; i < m_MasterCount; ++i) entry(kMarkerMaster + i, kMarkerMasterRef + i);
  entry(kMarkerNotesMaster, kMarkerNotesMasterRef);
  for (std::uint32_t i = 0; i < GetSlideCount(); ++i) entry(kMarkerSlide + i, kMarkerSlideRef + i);
  for (std::uint32_t i = 0; i < GetSlideCount(); ++i) entry(kMarkerNotes + i, kMarkerNotesRef + i);
  const std::uint32_t edit = s.Tell();
  s.Seek(directory);
  PptExportHeader(s, 0, 0, 0x1772, 4 * count + 4);
  // The count sits above the low 20 bits, which hold the first number, 1. Seven entries give
  // 0x00700001 and a length of 4 * 7 + 4 = 32.
  s.WriteUInt32(count << 20 | 1);
  s.Seek(edit);
  m_CurrentUser.Seek(16);
  m_CurrentUser.WriteUInt32(edit);
  PptExportHeader(s, 0, 0, 0x0FF5, 28);
  s.WriteUInt32(256);
  s.WriteUInt16(0x0DBC);
  s.WriteUChar(0);
  s.WriteUChar(3);
  s.WriteUInt32(0);
  s.WriteUInt32(directory);
  s.WriteUInt32(1);
  s.WriteUInt32(count);
  s.WriteUInt16(1);
  s.WriteUInt16(18);
}

bool CPowerPointExporter::WriteSummary(SvStorage& storage) {
  // Under the name every reader of the set looks for.
  CPptSummaryWriter writer(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
  if (!writer.HasStream()) {
    m_Error = STG_E_CANT_CREATE;
    return false;
  }
  writer.AddSection(CPropertySection(FMTID_DOCUMENT_SUMMARY_INFORMATION));
  CPropertySection user(FMTID_USER_DEFINED_PROPERTIES);
  CPropertyDictionary names;
  const std::uint8_t codePage[8] = {2, 0, 0, 0, 0xE4, 0x04, 0, 0};
  user.SetProperty(1, codePage, sizeof codePage);
  CMemoryStream guid(96, 64);
  guid.WriteUInt32(65);
  // Length in bytes of the text below: 38 characters and the closing zero, two bytes each, make
  // 78.
  guid.WriteUInt32(78);
  for (const char* c = "{DB1AC964-E39C-11D2-A1EF-006097DA5689}"; *c != '\0'; ++c)
    guid.WriteUInt16(static_cast<std::uint8_t>(*c));
  guid.WriteUInt16(0);
  user.SetPropertyFromStream(2, guid);
  // The dictionary names a property by its id, so each name must go with the id set just before
  // it.
  names.SetName(2, "_PID_GUID");
  if (!m_Hyperlinks.empty()) {
    CMemoryStream blob(512, 64);
    WriteHyperlinkBlob(blob);
    user.SetPropertyFromStream(3, blob);
    names.SetName(3, "_PID_HLINKS");
  }
  user.SetDictionary(names);
  writer.AddSection(user);
  writer.Write();
  writer.FlushStream();
  // Asked for only after the flush, so that an error in writing out buffered bytes is seen as
  // well.
  m_Error = writer.GetStreamError();
  return m_Error == STG_OK;
}

// ---- The file ----

bool BuildPresentationImage(CPlexarDoc& document, CMemoryStream& image, CPresentationExportReport* report) {
  StorageError error = STG_OK;
  bool ok = false;
  std::uint32_t leftOut = 0;
  {
    // The storage lives in a block of its own so that it is gone before the image is flushed and
    // checked below.
    SvStorage storage(&image, false);
    if (storage.GetError() != STG_OK) {
      error = storage.GetError();
    } else {
      std::unique_ptr<CPowerPointExporter> exporter = std::make_unique<CPowerPointExporter>(&storage, document);
      ok = exporter->Succeeded();
      error = exporter->GetError();
      leftOut = exporter->GetLeftOutPictures();
      // The exporter is destroyed before the commit, so its results are read out first. After a
      // failed export the commit is skipped.
      exporter.reset();
      if (ok && (!storage.Commit() || storage.GetError() != STG_OK)) {
        ok = false;
        error = storage.GetError() != STG_OK ? storage.GetError() : STG_E_CANT_WRITE;
      }
    }
  }
  image.Flush();
  if (ok && image.GetError() != STG_OK) {
    ok = false;
    error = image.GetError();
  }
  // Some failures, such as a slide without a page, set no error of their own; the report still
  // never pairs a failure with STG_OK.
  if (!ok && error == STG_OK) error = STG_E_GENERAL;
  if (report != nullptr) {
    report->leftOutPictures = leftOut;
    report->error = ok ? STG_OK : error;
  }
  return ok;
}

// The image is complete in memory before the file is opened, so an export that fails while
// building leaves the path untouched. The later failures overwrite the STG_OK that the build put
// into the report.
bool ExportPresentation(const CString& path, CPlexarDoc& document, CPresentationExportReport* report) {
  CMemoryStream image(0, 0x40000);
  if (!BuildPresentationImage(document, image, report)) return false;
  CSafeSaveFile file;
  CFileException failure;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &failure)) {
    if (report != nullptr) report->error = STG_E_CANT_CREATE;
    return false;
  }
  try {
    file.Write(image.GetBlock(), image.GetEndOfData());
  } catch (CException&) {
    if (report != nullptr) report->error = STG_E_CANT_WRITE;
    return false;
  }
  if (!file.Commit(&failure)) {
    if (report != nullptr) report->error = STG_E_CANT_WRITE;
    return false;
  }
  return true;
}

BOOL CPresentationExportWriter::ExportPresentation(const CString& path, CPlexarDoc& document) {
  CPresentationExportReport report;
  // The qualifier is needed: without it the name would find this member function instead of the
  // free one.
  if (!::ExportPresentation(path, document, &report)) {
    CString text = LoadText(IDS_PPT_EXPORT_FAILED);
    text.Replace("%1", path);
    ShowPrompt(text, LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Pictures left out do not count as a failure; the file is written, the user is told the number
  // and the result is TRUE.
  if (report.leftOutPictures > 0) {
    CString count;
    count.Format("%u", report.leftOutPictures);
    CString text = LoadText(IDS_PPT_PICTURES_LEFT_OUT);
    text.Replace("%1", count);
    ShowPrompt(text, LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONINFORMATION);
  }
  return TRUE;
}
