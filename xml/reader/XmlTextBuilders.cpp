// The text builders of the import: a shape's text and runs, the drawing's
// default text format, the file's fonts and colours, and the conversion of
// the texts from UTF-8 once their runs' fonts are known.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CParaRun.h"
#include "core/CellStates.h"
#include "document/CPlexarDoc.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CodePage.h"
#include "xml/reader/CXmlImportBuilder.h"
#include "xml/writer/CXMLArch.h"
#include "xml/writer/XmlCodePage.h"

namespace {

// Writes the text, run formats, margins and colours read from the file into the current shape or,
// in the defaults section, into the drawing's default formats. Font numbers, RGB colours and UTF-8
// texts cannot be settled while shapes are being read, so they are stored provisionally and noted
// in lists in m_State together with the addresses of their cells. Once the file's tables are
// known, ResolveImportColours and ResolveImportFonts work through those lists. Font resolution
// ends by converting the texts, since a run's code page depends on its final font. The noted cells
// must therefore stay where they are until these steps have run.
constexpr unsigned int kXmlPaletteMark = 0x20000000;
// This bit is masked out before the form of a colour is tested, so 0x60000005 is handled like
// 0x20000005: palette index 5.
constexpr unsigned int kXmlTransparencyMark = 0x40000000;

// The formula goes in before the value, so a cell given both ends with the file's value beside its
// formula. Callers pass withFormula as false for the drawing's defaults, which take plain values.
// A value equal to XmlNotGivenReal leaves the cell's present value alone.
void SetXmlTextCell(CCell& cell, const CXmlCellInput& input, bool withFormula) {
  if (withFormula && !input.formula.IsEmpty()) cell.SetFormula(input.formula);
  if (input.value != XmlNotGivenReal) cell_states::SetUnlessGuarded(cell, input.value);
}

// Because this never returns, the callers may use their run and cell pointers after the section
// test without checking them for null.
[[noreturn]] void ThrowXmlBadSection() {
  throw CXMLArch::ErrBadSection("Paragraph properties are placed in wrong document section");
}

// The code page a run's bytes are in: a set without a page of its own is
// read in the ANSI page, as the writer wrote it.
unsigned int XmlRunCodePage(const CDrawing& drawing, const CCharRun& run) {
  // The run's font must already be an index into the drawing's fonts. Before ResolveImportFonts it
  // may still be a number of the file's table, which would select the wrong character set.
  const int codePage = CSystemCodePage::CharsetToCodePage(drawing.GetFont(run.Font.GetValue()).m_Charset);
  return codePage < 0 ? GetACP() : static_cast<unsigned int>(codePage);
}

// One character of text (a surrogate pair stays whole) starting at index.
std::size_t XmlCharacterLength(const std::u16string& text, std::size_t index) {
  // The index must lie within the text. The pair D83D DE00 gives 2, while a high surrogate in the
  // last place gives 1, so the caller never steps past the end.
  const char16_t unit = text[index];
  if (unit >= 0xD800 && unit < 0xDC00 && index + 1 < text.size()) return 2;
  return 1;
}

}  // namespace

// A null current object and an object that is not a shape both give null, which the callers take
// as "nothing to fill".
CTextBlock* CXmlImportBuilder::CurrentTextBlock() const {
  auto* shape = dynamic_cast<CShapeObject*>(m_State.currentObject);
  return shape != nullptr ? shape->m_TextBlock : nullptr;
}

// Prepares a shape's text before its own elements are read. Called later, it would overwrite what
// the file gave for the shape.
void CXmlImportBuilder::ApplyTextBlockDefaults(CMapObject* object) {
  auto* shape = dynamic_cast<CShapeObject*>(object);
  CTextBlock* block = shape != nullptr ? shape->m_TextBlock : nullptr;
  if (block == nullptr || m_State.document == nullptr) return;
  CDrawing& drawing = m_State.document->m_Drawing;
  // A negative font is replaced before the default run is copied below, so that the shape does not
  // inherit a number that names no font.
  if (drawing.m_DefaultCharRun.Font.GetValue() < 0 && !cell_states::IsGuarded(drawing.m_DefaultCharRun.Font))
    drawing.m_DefaultCharRun.Font.SetValue(0);
  // With these flags set, the first paragraph and the first character element fill a run the block
  // already has; later ones append.
  m_State.reuseFirstCharRun = true;
  m_State.reuseFirstParaRun = true;
  block->TextPinX.SetFormula("TextWidth*0.5");
  block->TextPinY.SetFormula("TextHeight*0.5");
  const CTextBlockCells& defaults = drawing.m_DefaultTextBlock;
  block->VerticalAlign.CopyFrom(defaults.VAlign);
  block->TopMargin.CopyFrom(defaults.TopMargin);
  block->BottomMargin.CopyFrom(defaults.BottomMargin);
  block->LeftMargin.CopyFrom(defaults.LeftMargin);
  block->RightMargin.CopyFrom(defaults.RightMargin);
  block->TextBkgnd.CopyFrom(defaults.TextBkgnd);
  if (block->m_Character.GetSize() > 0) {
    *block->m_Character[0] = drawing.m_DefaultCharRun;
    // The default run may still hold a number of the file's font table.
    const auto held = m_State.fontRefIndex.find(&drawing.m_DefaultCharRun.Font);
    // References are kept by cell address, so the copied Font cell needs one of its own. Without
    // it the default run's number would be resolved and the shape's copy would keep the file's
    // number.
    if (held != m_State.fontRefIndex.end())
      AddImportFontRef(block->m_Character[0]->Font, object, m_State.fontRefs[held->second].charset);
  }
  if (block->m_Paragraf.GetSize() > 0) *block->m_Paragraf[0] = drawing.m_DefaultParaRun;
}

void CXmlImportBuilder::AddImportFontRef(CCell& cell, CMapObject* owner, int charset) {
  // A cell holds one number: a later run of the file takes the earlier
  // reference's place, or it would be resolved twice.
  const auto held = m_State.fontRefIndex.find(&cell);
  // The value stays in the cell itself; the reference holds the owner and character set. Replacing
  // these in place keeps one entry per cell. A second pass over the same cell would take the
  // resolved drawing index for a file number.
  if (held != m_State.fontRefIndex.end()) {
    CXmlImportState::CFontRef& ref = m_State.fontRefs[held->second];
    ref.owner = owner;
    ref.charset = charset;
    return;
  }
  // The size before push_back is the position the new reference will get, so these two lines must
  // keep their order.
  m_State.fontRefIndex.emplace(&cell, m_State.fontRefs.size());
  m_State.fontRefs.push_back({&cell, owner, charset});
}

void CXmlImportBuilder::SetImportTextTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) {
  CTextBlock* block = CurrentTextBlock();
  if (block == nullptr) return;
  // The array follows the numbering of the transform slots, so its order must change with theirs.
  // A null target marks a slot for which the text block has no cell, and the loop skips it.
  CDoubleCell* targets[XmlTransformSlots] = {&block->TextWidth,   &block->TextHeight, &block->TextAngle,
                                             &block->TextOriginX, &block->TextOriginY, nullptr,
                                             nullptr,             &block->TextPinX,    &block->TextPinY};
  for (int slot = 0; slot < XmlTransformSlots; ++slot) {
    if (targets[slot] == nullptr) continue;
    // A new shape's text follows its size by formula; a cell the file
    // gives as a plain value was placed by hand, and the formula would
    // take the value back at the first recalculation.
    if (cells[slot].formula.IsEmpty() && cells[slot].value != XmlNotGivenReal) targets[slot]->ClearFormula();
    SetXmlTextCell(*targets[slot], cells[slot], true);
  }
}

// These counts become the end positions of the next runs. Without the reset, a shape's runs would
// continue from the character count of the shape before it.
void CXmlImportBuilder::BeginImportText() {
  m_State.charRunCharCount = 0;
  m_State.paraRunCharCount = 0;
}

void CXmlImportBuilder::SetImportTextFormula(const CString& formula) {
  if (CTextBlock* block = CurrentTextBlock(); block != nullptr && !formula.IsEmpty()) block->TheText.SetFormula(formula);
}

void CXmlImportBuilder::SetImportText(const std::string& utf8) {
  CTextBlock* block = CurrentTextBlock();
  if (block == nullptr) return;
  if (!utf8.empty())
    m_State.deferredCells.push_back({&block->TheText, m_State.currentObject, 0.0, true});
  // The bytes go in unconverted. They remain UTF-8 until ConvertImportedTexts, because the fonts
  // that decide their code pages are not settled yet. An empty text is stored too, but gets no
  // deferred entry.
  if (!cell_states::IsGuarded(block->TheText)) block->TheText.SetText(CString(utf8.c_str()));
  // The run ends are made to fit the text once it is converted.
}

void CXmlImportBuilder::SetImportParagraph(const CXmlParagraphInput& paragraph) {
  CParaRun* run = nullptr;
  const bool shape = m_State.sectionKind == XmlSectionShapes;
  // The defaults section writes into the drawing's single default run and never appends; a
  // repeated element overwrites the earlier values.
  if (m_State.sectionKind == XmlSectionDefaults) {
    if (m_State.document == nullptr) return;
    run = &m_State.document->m_Drawing.m_DefaultParaRun;
  } else if (shape) {
    CTextBlock* block = CurrentTextBlock();
    if (block == nullptr) return;
    // Reuse takes the block's last run. If the block has no run at all, a new one is added even
    // though the flag is set.
    if (m_State.reuseFirstParaRun && block->m_Paragraf.GetSize() > 0) {
      run = block->m_Paragraf[block->m_Paragraf.GetSize() - 1];
    } else {
      run = new CParaRun;
      block->m_Paragraf.Add(run);
    }
    // Cleared after the first element, or the next one would overwrite the same run instead of
    // adding its own.
    m_State.reuseFirstParaRun = false;
  } else {
    ThrowXmlBadSection();
  }
  SetXmlTextCell(run->HAlign, paragraph.alignment, shape);
  SetXmlTextCell(run->FirstInd, paragraph.firstIndent, shape);
  SetXmlTextCell(run->LeftInd, paragraph.leftIndent, shape);
  SetXmlTextCell(run->RightInd, paragraph.rightIndent, shape);
  // The end is a running count from the start of the text, not the run's own length: runs of 5 and
  // 3 characters end at 5 and 8.
  run->m_EndPosition = m_State.paraRunCharCount;
}

void CXmlImportBuilder::SetImportCharacter(const CXmlCharacterInput& character) {
  CCharRun* run = nullptr;
  CMapObject* owner = nullptr;
  const bool shape = m_State.sectionKind == XmlSectionShapes;
  // Shapes need the document as well, since a negative font number falls back to the drawing's
  // default run.
  if (m_State.document == nullptr) return;
  CDrawing& drawing = m_State.document->m_Drawing;
  if (m_State.sectionKind == XmlSectionDefaults) {
    run = &drawing.m_DefaultCharRun;
  } else if (shape) {
    CTextBlock* block = CurrentTextBlock();
    if (block == nullptr) return;
    owner = m_State.currentObject;
    if (m_State.reuseFirstCharRun && block->m_Character.GetSize() > 0) {
      run = block->m_Character[block->m_Character.GetSize() - 1];
    } else {
      run = new CCharRun;
      // Gives an added run a size for the case that the file states none; a given size replaces it
      // below.
      run->Size.SetValue(10);
      block->m_Character.Add(run);
    }
    m_State.reuseFirstCharRun = false;
  } else {
    ThrowXmlBadSection();
  }
  // Formulas are taken for shapes alone, and before the values, so that a value from the file is
  // what the cell holds afterwards.
  if (shape) {
    for (CCell* cell : {static_cast<CCell*>(&run->Font), static_cast<CCell*>(&run->Size),
                        static_cast<CCell*>(&run->Color), static_cast<CCell*>(&run->Style)}) {
      const CXmlCellInput& input = cell == &run->Font ? character.font
                                   : cell == &run->Size ? character.size
                                   : cell == &run->Color ? character.colour
                                                         : character.style;
      if (!input.formula.IsEmpty()) cell->SetFormula(input.formula);
    }
  }
  if (character.font.value != XmlNotGivenReal) {
    int number = static_cast<int>(character.font.value);
    if (number < 0) number = drawing.m_DefaultCharRun.Font.GetValue();
    // The cell holds the file's font number for now. The reference added next lets
    // ResolveImportFonts replace it with a drawing index, using the character set given here.
    if (!cell_states::IsGuarded(run->Font)) run->Font.SetValue(number);
    AddImportFontRef(run->Font, owner, character.charset);
  }
  if (character.size.value != XmlNotGivenReal) cell_states::SetUnlessGuarded(run->Size, character.size.value);
  // The step through long long gives negative input a defined result: -1 becomes 0xFFFFFFFF, a
  // form ColourRef does not know, so the cell stays as it was. Converting a negative double
  // straight to unsigned would be undefined.
  if (character.colour.value != XmlNotGivenReal)
    ColourRef(static_cast<unsigned int>(static_cast<long long>(character.colour.value)), run->Color, owner);
  if (character.style.value != XmlNotGivenReal) cell_states::SetUnlessGuarded(run->Style, character.style.value);
  run->m_EndPosition = m_State.charRunCharCount;
}

// Both sections bind the same set of pointers to their own cells, so the assignments below are
// written once. The owner stays null for the drawing's defaults.
void CXmlImportBuilder::SetImportTextBlockCells(const CXmlCellInput (&cells)[XmlTextBlockSlots]) {
  if (m_State.document == nullptr) return;
  CByteCell* valign = nullptr;
  CDoubleCell* margins[4] = {};
  CByteCell* background = nullptr;
  CMapObject* owner = nullptr;
  const bool shape = m_State.sectionKind == XmlSectionShapes;
  if (m_State.sectionKind == XmlSectionDefaults) {
    CTextBlockCells& block = m_State.document->m_Drawing.m_DefaultTextBlock;
    valign = &block.VAlign;
    margins[0] = &block.TopMargin;
    margins[1] = &block.BottomMargin;
    margins[2] = &block.LeftMargin;
    margins[3] = &block.RightMargin;
    background = &block.TextBkgnd;
  } else if (shape) {
    CTextBlock* block = CurrentTextBlock();
    if (block == nullptr) return;
    owner = m_State.currentObject;
    valign = &block->VerticalAlign;
    margins[0] = &block->TopMargin;
    margins[1] = &block->BottomMargin;
    margins[2] = &block->LeftMargin;
    margins[3] = &block->RightMargin;
    background = &block->TextBkgnd;
  } else {
    ThrowXmlBadSection();
  }
  SetXmlTextCell(*valign, cells[XmlVAlign], shape);
  // This order must match that of margins, filled above as top, bottom, left, right; otherwise a
  // margin would land in another side's cell.
  const int marginSlots[4] = {XmlTopMargin, XmlBottomMargin, XmlLeftMargin, XmlRightMargin};
  for (int index = 0; index < 4; ++index) SetXmlTextCell(*margins[index], cells[marginSlots[index]], shape);
  const CXmlCellInput& backgroundInput = cells[XmlTextBkgnd];
  if (shape && !backgroundInput.formula.IsEmpty()) background->SetFormula(backgroundInput.formula);
  // The background is a colour, so its value goes through ColourRef and may be settled later,
  // unlike the margins, which are stored directly.
  if (backgroundInput.value != XmlNotGivenReal)
    ColourRef(static_cast<unsigned int>(static_cast<long long>(backgroundInput.value)), *background, owner);
}

void CXmlImportBuilder::FinishImportShapeText() {
  auto* shape = dynamic_cast<CShapeObject*>(m_State.currentObject);
  CTextBlock* block = shape != nullptr ? shape->m_TextBlock : nullptr;
  if (block == nullptr) return;
  // The set lets a shape into the list once. A second conversion would read bytes already in a
  // font's code page as UTF-8 and garble them.
  if (!block->GetText().IsEmpty() && m_State.textsListed.insert(shape).second) m_State.textsToConvert.push_back(shape);
  // A height or a height formula shows that the text's placement is already given, and it is kept.
  // The formulas below are for a block that has neither.
  if (block->TextHeight.GetValue() != 0.0 || !block->TextHeight.GetFormula().IsEmpty()) return;
  const char* const* formulas = nullptr;
  static const char* const kShapeFormulas[6] = {"Width*1.0", "Height*1.0", "Width*0.5",
                                                "Height*0.5", "TextWidth*0.5", "TextHeight*0.5"};
  static const char* const kConnectorFormulas[6] = {"_Max(_TextWidth(TheText);0.5 in)",
                                                    "_TextHeight(TheText;TextWidth)",
                                                    "_CenterX()",
                                                    "_CenterY()",
                                                    "TextWidth*0.5",
                                                    "TextHeight*0.5"};
  if (shape->IsSmartConnector()) {
    formulas = kConnectorFormulas;
  } else if (shape->GetType() == 2) {
    formulas = kShapeFormulas;
  } else {
    // Other kinds of object keep their cells as they are and get no deferred entries here.
    return;
  }
  // The order must match the six entries of both formula arrays: width, height, origin X and Y,
  // pin X and Y.
  CDoubleCell* cells[6] = {&block->TextWidth,   &block->TextHeight, &block->TextOriginX,
                           &block->TextOriginY, &block->TextPinX,   &block->TextPinY};
  // The text is listed ahead of the six cells because the connector's width and height formulas
  // refer to it.
  m_State.deferredCells.push_back({&block->TheText, shape, 0.0, true});
  for (int index = 0; index < 6; ++index) {
    cells[index]->SetFormula(formulas[index]);
    m_State.deferredCells.push_back({cells[index], shape, 0.0, true});
  }
}

void CXmlImportBuilder::AddImportFontEntry(int number, const CString& faceName) {
  // The document's fonts are numbered by 16-bit ids: a larger number
  // names no font this program could have written.
  if (number > 65534) {
    Warn(IDS_XML_FONT_NUMBER_RANGE);
    return;
  }
  // A negative number is filed as 0. Numbers may arrive in any order and with gaps: after 0 and 3
  // the table has four places, and the empty names at 1 and 2 count as unnamed in
  // ResolveImportFonts. A repeated number replaces the earlier name.
  const auto position = static_cast<std::size_t>(std::max(number, 0));
  if (m_State.fontTable.size() <= position) m_State.fontTable.resize(position + 1);
  m_State.fontTable[position] = faceName.c_str();
}

void CXmlImportBuilder::ColourRef(unsigned int value, CCell& cell, CMapObject* owner) {
  // The top four bits, less the transparency mark, choose the form. 0x10000000 gives 0, 0x20000005
  // gives palette index 5, and 0x00FF8000 has no form bits and is noted as an RGB value. Any other
  // form, such as 0x30000000, changes nothing.
  const unsigned int form = value & 0xF0000000u & ~kXmlTransparencyMark;
  if (form == 0x10000000u) {
    cell.SetDouble(0);
  } else if (form == kXmlPaletteMark) {
    cell_states::SetUnlessGuarded(cell, value & 0xFF);
  } else if (form == 0) {
    // The file's palette may come after the shapes: the nearest entry is
    // looked for once the whole file is read.
    m_State.colourRefs.push_back({&cell, nullptr, owner, value & 0xFFFFFF});
  }
}

// The same rules for a colour kept in a plain byte. Its address is noted in place of a cell's, so
// the byte must still exist when ResolveImportColours writes to it.
void CXmlImportBuilder::ColourRef(unsigned int value, unsigned char& place, CMapObject* owner) {
  const unsigned int form = value & 0xF0000000u & ~kXmlTransparencyMark;
  if (form == 0x10000000u) {
    place = 0;
  } else if (form == kXmlPaletteMark) {
    place = static_cast<unsigned char>(value & 0xFF);
  } else if (form == 0) {
    m_State.colourRefs.push_back({nullptr, &place, owner, value & 0xFFFFFF});
  }
}

// Has to run after the file's palette has been read into the drawing, as the nearest entry is
// searched there. A reference carries either a cell or a byte, and the pointer that is set tells
// where the index goes.
void CXmlImportBuilder::ResolveImportColours() {
  if (m_State.document != nullptr) {
    const CDrawing& drawing = m_State.document->m_Drawing;
    for (const CXmlImportState::CColourRef& ref : m_State.colourRefs) {
      const int index = drawing.GetNearestColorIndex(ref.rgb);
      if (ref.cell != nullptr) cell_states::SetUnlessGuarded(*ref.cell, index);
      if (ref.byte != nullptr) *ref.byte = static_cast<unsigned char>(index);
    }
  }
  m_State.colourRefs.clear();
}

void CXmlImportBuilder::ResolveImportFonts() {
  if (m_State.document != nullptr && !m_State.fontRefs.empty()) {
    CDrawing& drawing = m_State.document->m_Drawing;
    // Read once before the loop, because the default run's own cell may be among the references
    // and change on the way. Every unnamed font thus falls back to the same value.
    const int defaultFont = drawing.m_DefaultCharRun.Font.GetValue();
    const int defaultCharset = drawing.GetFont(defaultFont).m_Charset;
    // If the file's tables were not read, the numbers cannot be looked up and the cells keep what
    // they hold.
    if (m_State.tablesRead) {
      for (const CXmlImportState::CFontRef& ref : m_State.fontRefs) {
        const int number = static_cast<int>(ref.cell->GetDouble());
        // Three conditions make a number usable: it is not negative, lies inside the table and has
        // a name there. Otherwise the cell takes the default font.
        const bool named = number >= 0 && static_cast<std::size_t>(number) < m_State.fontTable.size() &&
                           !m_State.fontTable[static_cast<std::size_t>(number)].empty();
        int index = defaultFont;
        if (named) {
          // The face with the character set the file gave the run, else
          // with the default font's: the face alone would give Greek text
          // a Western font.
          const int charset = ref.charset >= 0 && ref.charset <= 255 ? ref.charset : defaultCharset;
          index = drawing.FindOrAddFont(m_State.fontTable[static_cast<std::size_t>(number)].c_str(), charset);
        }
        if (!cell_states::IsGuarded(*ref.cell)) ref.cell->SetDouble(index);
      }
    }
  }
  m_State.fontTable.clear();
  m_State.fontRefs.clear();
  m_State.fontRefIndex.clear();
  // Must come after the loop above, since the code page of a run is taken from its resolved font.
  // It also runs when there were no font references, or the texts would stay in UTF-8.
  ConvertImportedTexts();
}

void CXmlImportBuilder::ConvertImportedTexts() {
  if (m_State.document != nullptr) {
    const CDrawing& drawing = m_State.document->m_Drawing;
    // The list comes from FinishImportShapeText; a shape that did not pass through it keeps its
    // text in UTF-8.
    for (CMapObject* object : m_State.textsToConvert) {
      auto* shape = dynamic_cast<CShapeObject*>(object);
      CTextBlock* block = shape != nullptr ? shape->m_TextBlock : nullptr;
      if (block == nullptr || block->GetText().IsEmpty()) continue;
      const CString utf8 = block->GetText();
      const std::u16string wide = CodePageToUtf16(std::string_view(utf8.c_str(), utf8.GetLength()), CP_UTF8);
      // Each run's characters go to its own font's code page, the mirror
      // of the writer; the file's run lengths count the converted bytes.
      std::string converted;
      std::size_t next = 0;
      int previousEnd = 0;
      const int runs = block->m_Character.GetSize();
      for (int index = 0; index < runs; ++index) {
        CCharRun* run = block->m_Character[index];
        if (run == nullptr) continue;
        const unsigned int codePage = XmlRunCodePage(drawing, *run);
        const bool last = index == runs - 1;
        // The wanted length is the distance from the previous end, in converted bytes. An end that
        // lies before the previous one gives 0, so such a run takes no text unless it is the last.
        const std::size_t wanted = static_cast<std::size_t>(std::max(run->m_EndPosition - previousEnd, 0));
        std::string part;
        // Takes whole characters until the run has its bytes; the last run takes whatever is left.
        // For "añb" with ends 2 and 3 in code page 1252, the first run takes "añ" as 2 bytes and
        // the second "b", though the UTF-8 text had 4 bytes.
        while (next < wide.size() && (last || part.size() < wanted)) {
          const std::size_t length = XmlCharacterLength(wide, next);
          part += Utf16ToCodePage(std::u16string_view(wide).substr(next, length), codePage);
          next += length;
        }
        converted += part;
        previousEnd = std::max(run->m_EndPosition, previousEnd);
      }
      // Text is left over when the block has no runs or its last run is null. It is converted in
      // the ANSI page, so no characters are dropped.
      if (next < wide.size()) converted += Utf16ToCodePage(std::u16string_view(wide).substr(next), GetACP());
      if (!cell_states::IsGuarded(block->TheText)) block->TheText.SetText(CString(converted.c_str()));
      // Run ends beyond the text are clamped, and the last run reaches its
      // end.
      const int textLength = static_cast<int>(converted.size());
      for (int index = 0; index < runs; ++index) {
        if (CCharRun* run = block->m_Character[index]) run->m_EndPosition = std::min(run->m_EndPosition, textLength);
      }
      for (int index = 0; index < block->m_Paragraf.GetSize(); ++index) {
        if (CParaRun* run = block->m_Paragraf[index]) run->m_EndPosition = std::min(run->m_EndPosition, textLength);
      }
      // Clamping can only shorten, so an end that falls short is raised here: a last run ending at
      // 2 in a text of 3 bytes is set to 3.
      if (runs > 0 && block->m_Character[runs - 1] != nullptr)
        block->m_Character[runs - 1]->m_EndPosition = textLength;
      const int paragraphs = block->m_Paragraf.GetSize();
      if (paragraphs > 0 && block->m_Paragraf[paragraphs - 1] != nullptr)
        block->m_Paragraf[paragraphs - 1]->m_EndPosition = textLength;
    }
  }
  // Both are emptied together; a shape left in the set alone would be refused by a later
  // FinishImportShapeText.
  m_State.textsToConvert.clear();
  m_State.textsListed.clear();
}
