// Header and footer texts: the document's and each slide's, shown through
// the master's date, slide-number, footer and header placeholders.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/CMapPage.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Clock.h"
#include "storage/CBinaryStream.h"

namespace {

constexpr std::uint16_t kHeaderFooterString = 4026;
constexpr std::uint16_t kHeadersFootersAtom = 4058;
constexpr std::uint16_t kFlagDate = 0x2;
constexpr std::uint16_t kFlagSlideNumber = 0x8;

// The date as month/day/year and the time as hours:minutes:seconds, two
// digits each, as the C runtime's date and time texts give them.
CString HeaderDateText(const SYSTEMTIME& now) {
  CString text;
  // The remainder keeps the year to two digits and makes each argument an unsigned int, as the
  // format expects: 9 March 2024 gives 03/09/24.
  text.Format("%02u/%02u/%02u", now.wMonth % 100u, now.wDay % 100u, now.wYear % 100u);
  return text;
}

CString HeaderTimeText(const SYSTEMTIME& now) {
  CString text;
  text.Format("%02u:%02u:%02u", now.wHour % 100u, now.wMinute % 100u, now.wSecond % 100u);
  return text;
}

}  // namespace

// With an array the texts belong to one slide; with null they go to the document-wide records in
// m_HeaderFooters, which PlaceHeadersFooters falls back on.
void CPowerPointImporter::ReadHeadersFooters(std::uint32_t length, CString* strings) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  // A document text is created when first touched, so its mere presence says that the document has
  // this kind, even while the text is empty.
  auto documentText = [this](int kind) -> CString& {
    std::unique_ptr<CString>& text = m_HeaderFooters[kind].text;
    if (text == nullptr) text = std::make_unique<CString>();
    return *text;
  };
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kHeaderFooterString && header.instance <= 3) {
      CString text;
      // A string that cannot be read is passed over and the walk goes on, whereas a broken atom
      // below ends it.
      if (!ReadStringAtom(stream, text, true)) return true;
      (strings != nullptr ? strings[header.instance] : documentText(header.instance)) = text;
    } else if (header.type == kHeadersFootersAtom) {
      std::int16_t format = 0;
      std::uint16_t flags = 0;
      stream.ReadInt16(format).ReadUInt16(flags);
      if (!PptStreamGood(stream)) return false;
      // A slide's number is known now and written at once. For the document only an empty text is
      // created, which PlaceHeadersFooters fills anew for each slide.
      if ((flags & kFlagSlideNumber) != 0) {
        if (strings != nullptr)
          strings[1].Format("%d", m_SlidesRead);
        else
          documentText(1);
      }
      if ((flags & kFlagDate) != 0) {
        CString& date = strings != nullptr ? strings[0] : documentText(0);
        const SYSTEMTIME now = AfxGetClock().LocalTime();
        // The two ranges overlap: format 3 gives the date alone, 7 and 8 the date followed by the
        // time, and 9 or more the time alone. Both are appended to what a string record has
        // already put there.
        if (format <= 8) date += HeaderDateText(now);
        if (format >= 7) date += HeaderTimeText(now);
      }
    }
    return true;
  });
}

void CPowerPointImporter::PlaceHeadersFooters(const CString* strings) {
  CMapPage* page = m_pPageBeingRead;
  auto* root = page != nullptr ? dynamic_cast<CGroupObject*>(page->GetRootGroup()) : nullptr;
  if (root == nullptr) return;
  // The document's slide number counts the slides read, this one too.
  if (m_HeaderFooters[1].text != nullptr && strings[1].IsEmpty()) m_HeaderFooters[1].text->Format("%d", m_SlidesRead);
  for (int kind = 0; kind < 4; ++kind) {
    const CPptHeaderFooter& record = m_HeaderFooters[kind];
    // The slide's own text goes before the document's. A kind without text or without a
    // placeholder on the master leaves nothing on the page.
    const CString* text = !strings[kind].IsEmpty() ? &strings[kind] : record.text.get();
    if (text == nullptr || text->IsEmpty() || record.placeholder == nullptr) continue;
    auto* master = dynamic_cast<CShapeObject*>(record.placeholder);
    if (master == nullptr || master->m_TextBlock == nullptr || master->m_TextBlock->GetText().IsEmpty()) continue;
    // The work is done on a clone, so the master's placeholder stays as it is for the following
    // slides.
    auto* copy = dynamic_cast<CShapeObject*>(master->Clone());
    if (copy == nullptr) continue;
    CTextBlock* block = copy->m_TextBlock;
    // The field's one character gives way to the text; without a field
    // the text stands in front of the placeholder's own.
    CTextRangeEdit edit;
    edit.text = *text;
    // A position of 5 replaces the characters from 5 up to 6. A negative position gives 0 to 0, an
    // empty range, and so a plain insertion at the front.
    edit.start = std::max(record.textPosition, 0);
    edit.end = record.textPosition >= 0 ? record.textPosition + 1 : 0;
    block->ReplaceRange(&edit, 0);
    PlaceInGroup(copy, root, -1);
    // The cells are read once the copy stands in its group, so the text box takes the measures it
    // has there. The box covers the whole shape: a width of 4 and a height of 2 put the text pin
    // at 2 and 1.
    const CShapeCellBlock& c = *copy->GetTransformCells();
    using topic_formulas::SetUnlessGuarded;
    SetUnlessGuarded(block->TextOriginX, c.LocPinX.GetValue());
    SetUnlessGuarded(block->TextOriginY, c.LocPinY.GetValue());
    SetUnlessGuarded(block->TextWidth, c.Width.GetValue());
    SetUnlessGuarded(block->TextHeight, c.Height.GetValue());
    SetUnlessGuarded(block->TextPinX, c.Width.GetValue() / 2);
    SetUnlessGuarded(block->TextPinY, c.Height.GetValue() / 2);
    copy->FitSizeToText(0);
  }
}
