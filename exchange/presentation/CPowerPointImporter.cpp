// The presentation importer: opening the file, the document pass over the
// "PowerPoint Document" stream, and the masters and slides as pages.
#include "exchange/presentation/CPowerPointImporter.h"

#include <algorithm>
#include <new>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CodePage.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "storage/CFileStream.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySectionReader.h"
#include "storage/CPropertySet.h"
#include "storage/SotStorage.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Read only: an import neither creates nor changes the file it reads.
constexpr StorageMode kFileMode = STG_READ | STG_NOCREATE;
constexpr StorageMode kStreamMode = STG_READ | STG_SHARE_EXCLUSIVE;

}  // namespace

CPowerPointImporter::CPowerPointImporter(CPlexarDoc* document, LPCTSTR path) : m_pDocument(document) {
  // Nothing the file holds may end the program here: a failure leaves the
  // importer closed, and Run reports it.
  try {
    m_pFile = std::make_unique<CFileStream>(CString(path), kFileMode);
    if (m_pFile->GetError() != STG_OK || !SotStorage::IsStorageFile(m_pFile.get())) return;
    m_pStorage = std::make_unique<SvStorage>(m_pFile.get(), false);
    if (m_pStorage->GetError() != STG_OK || !m_pStorage->IsStream("PowerPoint Document")) return;
    m_pDocumentStream.reset(m_pStorage->OpenStream("PowerPoint Document", kStreamMode, 0));
    if (m_pDocumentStream == nullptr || m_pDocumentStream->GetError() != STG_OK) return;
    // The picture stream is optional; a file without one can still be imported.
    if (m_pStorage->IsStream("Pictures")) m_pPictures.reset(m_pStorage->OpenStream("Pictures", kStreamMode, 0));
    // The first pass gathers what the later reading relies on: the top-level records, the lists of
    // masters and slides, and the persist directory. ReadSummaryInformation takes its fallback
    // slide count from it, so it has to come second.
    m_Readable = m_FirstPass.Run(*m_pDocumentStream);
    if (m_Readable) ReadSummaryInformation();
  } catch (...) {
    m_Readable = false;
  }
}

CPowerPointImporter::~CPowerPointImporter() = default;

BOOL CPowerPointImporter::Run() {
  if (m_pDocument == nullptr) return FALSE;
  std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(nullptr);
  if (progress != nullptr) {
    // The two extra steps belong to the main master and the document record in ReadPresentation.
    // The cap keeps the sum within an int: 0x7FFFFFF0 + 2 is still below 0x7FFFFFFF.
    progress->SetRange(0, static_cast<int>(std::min<std::uint32_t>(m_SlideCount, 0x7FFFFFF0)) + 2);
    progress->SetText(CString());
  }
  bool read = false;
  if (m_Readable) {
    try {
      read = ReadPresentation(progress.get());
    } catch (...) {
      read = false;
    }
  }
  // The progress window is closed before a failure message can appear.
  progress.reset();
  if (!read) {
    ShowPrompt(LoadText(IDS_CANT_IMPORT_FILE), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

// Walks the top-level records of the stream. The first main master, document and slide record met
// each start the reading of their whole kind, and later ones are passed over. A damaged header
// ends the walk but not the import: the result is still true and the pages read so far stay.
// Failure reaches Run as an exception.
bool CPowerPointImporter::ReadPresentation(IProgressStepper* progress) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t size = stream.Seek(kPptSeekEnd);
  m_SlidesRead = 0;
  stream.Seek(0);
  if (!m_SchemeRead) ReadMasterColorScheme(stream);
  // The first main master's text styles serve every text, also when a
  // later main master is the one whose shapes are read.
  if (m_pMasterStyles == nullptr) {
    const std::uint32_t back = stream.Tell();
    for (std::size_t i = 0; i < m_FirstPass.m_TopLevel.Count(); ++i) {
      const CPptRecordHeader& record = m_FirstPass.m_TopLevel[i];
      if (record.type != PPT_MAIN_MASTER) continue;
      stream.Seek(record.position + 8);
      m_pMasterStyles = std::make_unique<CPptMasterTextStyles>(stream, record.length);
      break;
    }
    stream.Seek(back);
  }

  bool mainMasterRead = false;
  bool documentRead = false;
  bool slidesRead = false;
  // Kept in 64 bits so that adding 8 cannot wrap for a stream near 4 GB.
  std::uint64_t position = 0;
  while (position + 8 <= size) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    const std::uint32_t end = ChildEnd(header, size);
    // An end of 0 has to stop the walk, as position would otherwise return to the start of the
    // stream and the loop would not finish.
    if (!PptStreamGood(stream) || end == 0) break;
    position = end;
    switch (header.type) {
      case PPT_MAIN_MASTER:
        if (mainMasterRead) break;
        mainMasterRead = true;
        // Of several main masters the last one is the presentation's.
        if (const CPptRecordHeader* last = m_FirstPass.m_TopLevel.Last()) {
          while (last != nullptr && last->type != PPT_MAIN_MASTER) last = m_FirstPass.m_TopLevel.Previous();
          if (last != nullptr) {
            stream.Seek(last->position + 8);
            // While this is set, ReadSlide treats the page as following no master and places no
            // headers or footers on it.
            m_ReadingMainMaster = true;
            ReadMainMaster(last->length);
            m_ReadingMainMaster = false;
          }
        }
        if (progress != nullptr) progress->StepIt();
        break;
      case PPT_DOCUMENT:
        if (documentRead) break;
        documentRead = true;
        // The record read is the one at the offset the first pass chose, which need not be the one
        // the walk has just met; hence the second check of its type.
        stream.Seek(m_FirstPass.m_DocumentOffset);
        {
          CPptRecordHeader document;
          ReadRecordHeader(stream, document);
          if (PptStreamGood(stream) && document.type == PPT_DOCUMENT) {
            m_pColorScheme = &FirstMasterScheme();
            ReadDocumentContainer(document.length);
            m_pColorScheme = nullptr;
          }
        }
        if (progress != nullptr) progress->StepIt();
        break;
      case PPT_SLIDE:
        // One slide record stands for all: ReadSlides takes the slides from the first pass's list,
        // in the order of that list and not of the stream.
        if (slidesRead) break;
        slidesRead = true;
        ReadSlides(progress);
        // The walk goes on inside this first slide, skipping its children.
        position = header.BodyStart();
        break;
      default:
        break;
    }
  }
  return true;
}

// Fills the drawing's palette from the first colour scheme with instance 1 found in a main master,
// searching the masters in stream order. The stream position is restored at the end. Without such
// a scheme, m_SchemeRead stays false and the palette is left alone.
void CPowerPointImporter::ReadMasterColorScheme(CBinaryStream& stream) {
  const std::uint32_t start = stream.Tell();
  const std::uint32_t size = m_FirstPass.m_StreamSize;
  for (std::size_t i = 0; i < m_FirstPass.m_TopLevel.Count() && !m_SchemeRead; ++i) {
    const CPptRecordHeader& master = m_FirstPass.m_TopLevel[i];
    if (master.type != PPT_MAIN_MASTER) continue;
    stream.Seek(master.position + 8);
    CPptRecordHeader scheme;
    const std::uint32_t end = ChildEnd(master, size);
    std::uint32_t from = master.position + 8;
    while (end != 0 && FindRecord(stream, PPT_COLOR_SCHEME_ATOM, end, &scheme)) {
      if (scheme.instance == 1) {
        // At most the eight colours of a scheme, whatever the length says.
        std::uint8_t bytes[32] = {};
        // A colour takes four bytes, of which the first three are used. A length of 32 gives eight
        // colours; a length of 10 gives two, and the incomplete third is dropped.
        const std::uint32_t taken = stream.Read(bytes, std::min<std::uint32_t>(scheme.length, sizeof bytes));
        const int colours = static_cast<int>(taken / 4);
        for (int c = 0; c < colours; ++c)
          m_pDocument->m_Drawing.SetPaletteColor(
              static_cast<BYTE>(c), RGB(bytes[4 * c], bytes[4 * c + 1], bytes[4 * c + 2]));
        m_PaletteUsed = colours;
        m_SchemeRead = true;
        break;
      }
      // A scheme of another instance is stepped over, so the next search cannot find it again.
      from = static_cast<std::uint32_t>(scheme.End());
      stream.Seek(from);
    }
  }
  stream.Seek(start);
}

// The reference points into the first pass's list, or to the default scheme when there are no
// masters. m_pColorScheme keeps its address, so the list must not change while a page is being
// read.
const CPptColorScheme& CPowerPointImporter::FirstMasterScheme() const {
  const CPptSlideList& masters = m_FirstPass.m_Lists[0];
  return masters.empty() ? DefaultColorScheme() : masters[0]->scheme;
}

// The stream must stand at the start of the record's body. The end is computed in 64 bits and cut
// to the stream's size, so an excessive length neither wraps nor leads past the data.
void CPowerPointImporter::ReadMainMaster(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == PPT_DRAWING) {
      auto page = std::make_unique<CMapPage>();
      auto* root = new CGroupObject;
      page->SetRootGroup(root);
      if (CPlexarView* view = FindMapView()) root->SetPageContext(view->GetPageContext());
      m_pMainMasterPage = std::move(page);
      // Set right before the call, because ReadSlide clears the pointer when it finishes.
      m_pColorScheme = &FirstMasterScheme();
      ReadSlide(header.length, m_pMainMasterPage.get());
    }
    return true;
  });
}

namespace {
constexpr std::uint16_t kPptHeadersFooters = 4057;
}  // namespace

// Serves the main master, the other masters and the slides alike. The caller sets m_pColorScheme
// and places the stream at the body; the two reading flags tell which kind of page this is.
void CPowerPointImporter::ReadSlide(std::uint32_t length, CMapPage* page) {
  CBinaryStream& stream = *m_pDocumentStream;
  m_pPageBeingRead = page;
  // Date, slide number, footer and header of this slide.
  CString strings[4];
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kPptHeadersFooters) {
      ReadHeadersFooters(header.length, strings);
    } else if (header.type == PPT_SLIDE_ATOM) {
      CPptSlideEntry atom;
      // ReadSlideAtom is given the stream at the record's header, so the position goes back to it
      // first.
      stream.Seek(header.position);
      ReadSlideAtom(stream, atom);
      // The main master has no master above it, so its atom's flags are not taken over.
      if (m_ReadingMainMaster) {
        m_FollowObjects = m_FollowScheme = m_FollowBackground = false;
      } else {
        m_FollowObjects = (atom.slideFlags & CPptSlideEntry::kFollowMasterObjects) != 0;
        m_FollowScheme = (atom.slideFlags & CPptSlideEntry::kFollowMasterScheme) != 0;
        m_FollowBackground = (atom.slideFlags & CPptSlideEntry::kFollowMasterBackground) != 0;
      }
    } else if (header.type == PPT_DG_CONTAINER) {
      // ReadMainMaster passes the body of the drawing itself, so its inner container turns up here
      // directly. The drawing of a slide or another master arrives through the next branch.
      ReadDrawing(header.length, page);
    } else if (header.type == PPT_DRAWING) {
      ReadDrawingContainer(header.length, page);
    }
    return true;
  });
  // A master's page is copied onto its slides, which place their own.
  if (!m_ReadingMainMaster && !m_ReadingMasters) PlaceHeadersFooters(strings);
  m_pPageBeingRead = nullptr;
  // The scheme holds for one page only; a caller must set it again before the next ReadSlide.
  m_pColorScheme = nullptr;
}

// An entry that does not follow its master uses its own scheme. One that follows a master missing
// from the list, for which the search answers 0xFFFF, gets the default scheme.
const CPptColorScheme* CPowerPointImporter::SchemeOf(const CPptSlideEntry& entry) const {
  if ((entry.slideFlags & CPptSlideEntry::kFollowMasterScheme) == 0) return &entry.scheme;
  const CPptSlideList& masters = m_FirstPass.m_Lists[0];
  const std::uint16_t index = FindSlideEntryById(masters, entry.masterId);
  return index == 0xFFFF ? &DefaultColorScheme() : &masters[index]->scheme;
}

// Recognises the main master by the stream position of its drawing container, not by an id. The
// position is put back to the body, so the caller can go on to read the record. A negative
// m_MainMasterDrawing matches nothing.
bool CPowerPointImporter::IsMainMasterDrawing(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t body = stream.Tell();
  const auto end = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{body} + length, m_FirstPass.m_StreamSize));
  bool found = false;
  CPptRecordHeader drawing;
  CPptRecordHeader dg;
  if (FindRecord(stream, PPT_DRAWING, end, &drawing) &&
      FindRecord(stream, PPT_DG_CONTAINER, static_cast<std::uint32_t>(drawing.End()), &dg))
    found = m_MainMasterDrawing >= 0 && dg.position == m_MainMasterDrawing;
  stream.Seek(body);
  return found;
}

// Fills m_MasterPages, the map from a master's id to the page its slides start from. Masters whose
// persist reference or record type does not fit are skipped, and their slides then find no page.
// The main master's own page must have been read by now, or the title masters start empty.
void CPowerPointImporter::ReadMasters() {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  m_ReadingMasters = true;
  m_pMasterPage = m_pMainMasterPage.get();
  const CPptSlideList& masters = m_FirstPass.m_Lists[0];
  for (std::size_t k = 0; k < masters.size(); ++k) {
    const CPptSlideEntry& entry = *masters[k];
    if (entry.persistRef >= m_FirstPass.m_PersistDirectory.size()) continue;
    stream.Seek(m_FirstPass.m_PersistDirectory[entry.persistRef]);
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    if (!PptStreamGood(stream) || (header.type != PPT_SLIDE && header.type != PPT_MAIN_MASTER)) {
      stream.Seek(start);
      continue;
    }
    if (IsMainMasterDrawing(header.length)) {
      // The main master was read already; its slides take its page, so
      // that they carry its objects as the other masters' slides do.
      if (m_pMainMasterPage != nullptr) m_MasterPages[entry.slideId] = m_pMainMasterPage.get();
      continue;
    }
    // Another design (a second MainMaster) has a page of its own, which
    // starts empty: read into the main master's page, or onto a copy of
    // it, its objects and the main master's would show together on the
    // slides of both. A title master (a Slide record) follows the main
    // master, so it starts as a copy of its objects.
    const bool ownDesign = header.type == PPT_MAIN_MASTER;
    if (ownDesign) m_pMasterPage = nullptr;
    // m_OwnedMasterPages owns the page, while m_MasterPages merely points to it. NewPage(false)
    // keeps the page out of the document.
    m_OwnedMasterPages.emplace_back(NewPage(false));
    CMapPage* page = m_OwnedMasterPages.back().get();
    // Put back at once: the null was meant for NewPage alone, and a title master later in the list
    // must start from the main master's objects again.
    m_pMasterPage = m_pMainMasterPage.get();
    m_pColorScheme = SchemeOf(entry);
    ReadSlide(header.length, page);
    m_MasterPages[entry.slideId] = page;
  }
  m_pMasterPage = nullptr;
  m_ReadingMasters = false;
  stream.Seek(start);
}

int CPowerPointImporter::MasterObjectCount() const {
  CMapObject* root = m_pMasterPage != nullptr ? m_pMasterPage->GetRootGroup() : nullptr;
  return root != nullptr ? root->GetMemberCount() : 0;
}

// Makes a document page for each usable entry of the slide list. An entry with a bad persist
// reference or another record type is skipped before a page is made, so it leaves no blank page
// and is not counted in m_SlidesRead.
void CPowerPointImporter::ReadSlides(IProgressStepper* progress) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  // Comes first because the slides look up their starting page by master id.
  ReadMasters();
  CDrawing& drawing = m_pDocument->m_Drawing;
  for (const auto& owned : m_FirstPass.m_Lists[1]) {
    const CPptSlideEntry& entry = *owned;
    // Taken from the entry because the choices below need the flags before ReadSlide meets the
    // slide's own atom.
    m_FollowObjects = (entry.slideFlags & CPptSlideEntry::kFollowMasterObjects) != 0;
    m_FollowBackground = (entry.slideFlags & CPptSlideEntry::kFollowMasterBackground) != 0;
    m_FollowScheme = (entry.slideFlags & CPptSlideEntry::kFollowMasterScheme) != 0;
    if (entry.persistRef >= m_FirstPass.m_PersistDirectory.size()) continue;
    stream.Seek(m_FirstPass.m_PersistDirectory[entry.persistRef]);
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    if (!PptStreamGood(stream) || header.type != PPT_SLIDE) continue;
    const auto master = m_MasterPages.find(entry.masterId);
    m_pMasterPage = master != m_MasterPages.end() ? master->second : nullptr;

    CMapPage* page = nullptr;
    // The first slide goes onto the page the document already has, so no blank page stays in
    // front. In a document with one page, five slides add four pages.
    const bool reuseFirst = m_SlidesRead == 0 && drawing.GetPageCount() > 0;
    if (reuseFirst) {
      page = drawing.GetPage(0);
      // What the slide brings is laid out with the document, as on the
      // pages made for the other slides.
      page->SetPrepared(false);
    } else {
      page = NewPage(true);
    }
    m_MasterObjectCount = MasterObjectCount();
    // The count places the slide's background above the master's objects;
    // a first page that takes none of them has none below it.
    if (reuseFirst && !(m_FollowObjects || m_FollowBackground || m_FollowScheme)) m_MasterObjectCount = 0;
    // The reused page did not pass through NewPage, which copies the master's root, so the objects
    // are copied into its existing root one by one. A count above 0 also proves that m_pMasterPage
    // and its root group exist.
    if (reuseFirst && m_MasterObjectCount > 0 && (m_FollowObjects || m_FollowBackground || m_FollowScheme)) {
      CMapObject* from = m_pMasterPage->GetRootGroup();
      auto* root = dynamic_cast<CGroupObject*>(page->GetRootGroup());
      for (int i = 0; root != nullptr && i < from->GetMemberCount(); ++i) {
        CMapObject* copy = from->GetMember(i)->Clone();
        copy->SetGroup(root);
        copy->SetPageContext(root->GetPageContext());
        root->AddChild(copy);
      }
    }
    ++m_SlidesRead;
    m_SlidePages.push_back(page);
    m_pColorScheme = SchemeOf(entry);
    ReadSlide(header.length, page);
    ReadNotes(entry, page, entry.notesId);
    if (progress != nullptr) progress->StepIt();
  }
  m_pMasterPage = nullptr;
  // Waits until the loop is done, as a link may lead to a slide whose page is made later than the
  // one holding the link.
  ResolveSlideLinks();
  stream.Seek(start);
}

// Starts the page with a copy of the root group of m_pMasterPage, or with an empty group when that
// page is missing or has no objects. m_MasterObjectCount is set to match.
CMapPage* CPowerPointImporter::NewPage(bool addToDocument) {
  auto page = std::make_unique<CMapPage>();
  CMapObject* masterRoot = m_pMasterPage != nullptr ? m_pMasterPage->GetRootGroup() : nullptr;
  CMapObject* root = nullptr;
  if (masterRoot != nullptr && masterRoot->GetMemberCount() > 0) {
    root = masterRoot->Clone();
    m_MasterObjectCount = masterRoot->GetMemberCount();
  } else {
    root = new CGroupObject;
    m_MasterObjectCount = 0;
  }
  page->SetRootGroup(root);
  // The count is raised after the page is made, so the second slide read gets 1.
  page->SetPageValue(m_SlidesRead);
  if (CPlexarView* view = FindMapView()) root->SetPageContext(view->GetPageContext());
  // Here the caller takes over the page. It has used up no page id, so the ids of the document's
  // pages are not affected by the masters.
  if (!addToDocument) return page.release();
  CDrawing& drawing = m_pDocument->m_Drawing;
  page->SetDocument(m_pDocument);
  page->SetPageId(drawing.TakeNextPageId());
  drawing.AddPage(page.get());
  return page.release();
}

// Null when the document has no map view; the callers then leave the page context unset.
CPlexarView* CPowerPointImporter::FindMapView() {
  if (m_pDocument == nullptr) return nullptr;
  POSITION position = m_pDocument->GetFirstViewPosition();
  while (position != nullptr)
    if (auto* view = dynamic_cast<CPlexarView*>(m_pDocument->GetNextView(position))) return view;
  return nullptr;
}

void CPowerPointImporter::ReadSummaryInformation() {
  // Missing or damaged, the summary leaves the count of the slide list.
  m_SlideCount = static_cast<std::uint32_t>(m_FirstPass.m_Lists[1].size());
  CPropertySetReader reader(*m_pStorage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
  if (!reader.Read()) return;
  const CPropertySection* section = reader.FindSection(FMTID_DOCUMENT_SUMMARY_INFORMATION);
  CPropertySectionReader value;
  // Without property 7 the count of the slide list stands, but the hyperlinks are still read.
  if (section == nullptr || section->CopyPropertyToStream(7, value) == 0) {
    ReadHyperlinks(reader);
    return;
  }
  std::uint32_t type = 0;
  std::uint32_t count = 0;
  value.ReadUInt32(type).ReadUInt32(count);
  // The stored count replaces the fallback only for these two value types and only if the read
  // succeeded. Run uses it for the range of the progress bar.
  if ((type == 3 || type == 9) && value.GetError() == STG_OK) m_SlideCount = count;
  ReadHyperlinks(reader);
}

void CPowerPointImporter::ReadDocumentContainer(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == PPT_EX_OBJ_LIST) {
      ReadHyperlinkIds(header.length);
    } else if (header.type == PPT_DRAWING_GROUP) {
      ReadDrawingGroup(header.length, 0);
    } else if (header.type == kPptHeadersFooters && header.instance == 3) {
      ReadHeadersFooters(header.length, nullptr);
    } else if (header.type == PPT_SLIDE_LIST_WITH_TEXT && header.length > 28) {
      ReadOutlineTexts(header.length);
    } else if (header.type == PPT_ENVIRONMENT) {
      // Each font collection's entities, in order, number the fonts.
      const auto environmentEnd = static_cast<std::uint32_t>(header.End());
      CPptRecordHeader collection;
      while (FindRecord(stream, 2005, environmentEnd, &collection)) {
        const auto collectionEnd = static_cast<std::uint32_t>(collection.End());
        CPptRecordHeader entity;
        while (FindRecord(stream, 4023, collectionEnd, &entity)) {
          ReadFontEntity(entity.length);
          // Moves past the entity even when ReadFontEntity returned early, so the search always
          // advances.
          stream.Seek(static_cast<std::uint32_t>(entity.End()));
        }
        stream.Seek(collectionEnd);
      }
    } else if (header.type == PPT_DOCUMENT_ATOM) {
      std::int32_t width = 0;
      std::int32_t height = 0;
      stream.ReadInt32(width).ReadInt32(height);
      // An absolute seek, since the two sizes just read leave the stream at byte 8 of the body and
      // the size type stands at byte 34.
      stream.Seek(header.position + 8 + 34);
      std::int16_t sizeType = 0;
      stream.ReadInt16(sizeType);
      if (PptStreamGood(stream)) {
        CDrawing& drawing = m_pDocument->m_Drawing;
        static const double kSizes[6][2] = {{2540, 1905}, {2794, 2159}, {2970, 2100},
                                            {2857.5, 1905}, {2540, 1905}, {2032, 254}};
        if (sizeType < 0 || sizeType > 5) {
          // Converts units of 1/576 inch to tenths of a millimetre: 5760 by 4320 becomes 2540 by
          // 1905. The product is formed in 64 bits because a large width times 254 would overflow
          // 32, and the division drops the fraction.
          drawing.PageWidth = static_cast<double>(std::int64_t{width} * 254 / 576);
          drawing.PageHeight = static_cast<double>(std::int64_t{height} * 254 / 576);
        } else {
          // The table gives the longer side first. Type 1 with the height above the width becomes
          // 2159 wide and 2794 high; equal sides count as portrait.
          const bool landscape = height < width;
          drawing.PageWidth = landscape ? kSizes[sizeType][0] : kSizes[sizeType][1];
          drawing.PageHeight = landscape ? kSizes[sizeType][1] : kSizes[sizeType][0];
        }
      }
    }
    return true;
  });
}

void CPowerPointImporter::ReadFontEntity(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  // The name field takes 32 units of two bytes and the charset follows it, so a shorter record is
  // not read.
  if (length < 33 * 2) return;
  std::u16string wide;
  for (int k = 0; k < 32; ++k) {
    std::uint16_t unit = 0;
    stream.ReadUInt16(unit);
    if (unit == 0) {
      // Skips the rest of the fixed field so that the charset is read from byte 64. For "Arial"
      // the zero is unit 5: 12 bytes are read and 2 * 26 = 52 are skipped.
      stream.SeekRel(2 * (31 - k));
      break;
    }
    wide.push_back(static_cast<char16_t>(unit));
  }
  std::uint8_t charset = 0;
  stream.ReadUChar(charset);
  if (!PptStreamGood(stream)) return;
  std::string name = Utf16ToCodePage(wide, GetACP());
  const CDrawing& drawing = m_pDocument->m_Drawing;
  int font = drawing.FindFont(name.c_str(), charset);
  // The exact charset is tried first, then charset 1 with the same name; a negative answer means
  // no font was found.
  if (font < 0) font = drawing.FindFont(name.c_str(), 1);
  // Last, the name without its last five characters, where a suffix may
  // name a script.
  if (font < 0 && name.size() > 5) font = drawing.FindFont(name.substr(0, name.size() - 5).c_str(), charset);
  // Added even when no font was found, so that the entities after this one do not move up into its
  // number.
  m_FontMap.push_back(font);
}
