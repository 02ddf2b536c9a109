// Writing the drawing's current map style into one topic: the main-topic
// formats into a main topic, the sub-topic formats into a sub-topic.
#include "mapstructure/CMapOperations.h"

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"

namespace {

// The entries of one topic kind, in the order they are written.
struct KindEntries {
  CStyleValue CMapStyle::* lineStyle;
  CStyleValue CMapStyle::* lineWidth;
  CStyleValue CMapStyle::* lineColor;
  // Sub-topics carry no fill entries.
  CStyleValue CMapStyle::* fillFore;
  CStyleValue CMapStyle::* fillBack;
  CStyleValue CMapStyle::* fillPattern;
  CStyleValue CMapStyle::* styleSwitches[4];
  CStyleValue CMapStyle::* fontSize;
  CStringProperty CMapStyle::* fontName;
  CStyleByteValue CMapStyle::* codePage;
  CStyleValue CMapStyle::* textFore;
  CStyleValue CMapStyle::* alignment;
  CStyleValue CMapStyle::* textBack;
  CStyleValue CMapStyle::* textTransparent;
};

constexpr KindEntries kSubTopic = {
    &CMapStyle::sub_line_style,
    &CMapStyle::sub_line_width,
    &CMapStyle::sub_line_color,
    nullptr,
    nullptr,
    nullptr,
    {&CMapStyle::sub_bold, &CMapStyle::sub_italic, &CMapStyle::sub_underline, &CMapStyle::sub_strikeout},
    &CMapStyle::sub_font_size,
    &CMapStyle::sub_font_name,
    &CMapStyle::sub_code_page,
    &CMapStyle::sub_text_fore,
    &CMapStyle::sub_alignment,
    &CMapStyle::sub_text_back,
    &CMapStyle::sub_text_transparent,
};

constexpr KindEntries kMainTopic = {
    &CMapStyle::topic_line_style,
    &CMapStyle::topic_line_width,
    &CMapStyle::topic_line_color,
    &CMapStyle::topic_fill_fore,
    &CMapStyle::topic_fill_back,
    &CMapStyle::topic_fill_pattern,
    {&CMapStyle::topic_bold, &CMapStyle::topic_italic, &CMapStyle::topic_underline, &CMapStyle::topic_strikeout},
    &CMapStyle::topic_font_size,
    &CMapStyle::topic_font_name,
    &CMapStyle::topic_code_page,
    &CMapStyle::topic_text_fore,
    &CMapStyle::topic_alignment,
    &CMapStyle::topic_text_back,
    &CMapStyle::topic_text_transparent,
};

template <class Entry>
bool Applies(const Entry& entry, BOOL force) {
  return force != FALSE || entry.IsChanged() != FALSE;
}

// The face by its font-table index, which also names the character set.
constexpr uint32_t kCharFormatFaceAndCharset = CharFormatFace | 0x08000000u;

BYTE LowByte(int value) { return static_cast<BYTE>(value & 0xFF); }

void ApplyCharacterFormat(CMapObject* topic, uint32_t mask, int value) {
  CTextFormatChange change;
  change.mask = mask;
  change.value = value;
  topic->ApplyCharFormat(change);
}

// The font-table index of a face in a character set. A face the document
// does not use yet is added first: an index of -1 would leave every run of
// the text without a font.
int DocumentFontIndex(CDrawing& drawing, const CString& face, BYTE charset) {
  const int index = drawing.FindFont(face, charset);
  if (index >= 0) return index;
  // A face longer than the table keeps is stored cut; the cut entry added
  // by an earlier application is found again rather than added twice.
  const CFontEntry entry(face, charset, 0);
  CFontTable& table = drawing.GetFontTable();
  for (int i = 0; i < table.GetCount(); ++i)
    if (table.GetAt(i)->IsSame(entry)) return i;
  return table.Add(entry);
}

void ApplyTextFormats(CMapObject* topic, const CMapStyle& style, const KindEntries& kind, BOOL force,
                      CDrawing& drawing) {
  constexpr uint32_t kStyleBits[4] = {1, 2, 4, 8};
  uint32_t mask = 0;
  int bits = 0;
  for (int i = 0; i < 4; ++i) {
    const CStyleValue& entry = style.*kind.styleSwitches[i];
    if (!Applies(entry, force)) continue;
    mask |= kStyleBits[i];
    if (entry.Get() != 0) bits |= static_cast<int>(kStyleBits[i]);
  }
  if (mask != 0) ApplyCharacterFormat(topic, mask, bits);

  const CStyleValue& size = style.*kind.fontSize;
  if (Applies(size, force)) ApplyCharacterFormat(topic, CharFormatSize, size.Get());

  const CStringProperty& face = style.*kind.fontName;
  const CStyleByteValue& charset = style.*kind.codePage;
  if (Applies(face, force) || Applies(charset, force))
    ApplyCharacterFormat(topic, kCharFormatFaceAndCharset, DocumentFontIndex(drawing, face.Get(), charset.Get()));

  const CStyleValue& fore = style.*kind.textFore;
  if (Applies(fore, force)) ApplyCharacterFormat(topic, CharFormatColor, fore.Get());

  const CStyleValue& alignment = style.*kind.alignment;
  if (Applies(alignment, force)) {
    CParaFormatChange change;
    change.value = alignment.Get();
    topic->ApplyParagraphFormat(TextPropHAlign, change);
  }

  const CStyleValue& back = style.*kind.textBack;
  const CStyleValue& transparent = style.*kind.textTransparent;
  if (Applies(back, force) || Applies(transparent, force))
    topic->ApplyTextBlockProperty(TextPropBackground, transparent.Get() != 0 ? 0.0 : back.Get() + 1.0);
}

}  // namespace

void CMapOperations::ApplyMapStyleToTopic(CMapObject* topic, BOOL force, BOOL withText) {
  if (topic == nullptr) return;
  CPageContext* context = m_pPageContext != nullptr ? m_pPageContext : topic->GetPageContext();
  if (context != nullptr) context->BeginBatchEdit(nullptr);
  CDrawing& drawing = m_pDocument->m_Drawing;
  const CMapStyle& style = drawing.GetMapStyle();

  const int type = topic->GetElementType();
  const KindEntries* kind = element_type::IsSubBranchTopic(type)    ? &kSubTopic
                            : element_type::IsMainBranchTopic(type) ? &kMainTopic
                                                                    : nullptr;
  if (kind != nullptr) {
    const CStyleValue& lineStyle = style.*kind->lineStyle;
    const CStyleValue& lineWidth = style.*kind->lineWidth;
    const CStyleValue& lineColor = style.*kind->lineColor;
    if (Applies(lineStyle, force)) topic->SetLinePattern(lineStyle.Get());
    // A weight widens or narrows the box each line covers, and the page
    // saves that box: the topic's parts take their new bounds at once, as
    // Line Properties and an undo of either give them.
    if (Applies(lineWidth, force)) topic->ApplyLineWeight(lineWidth.Get());
    if (Applies(lineColor, force)) topic->SetLineColor(LowByte(lineColor.Get()));
    if (kind->fillFore != nullptr) {
      const CStyleValue& fore = style.*kind->fillFore;
      const CStyleValue& back = style.*kind->fillBack;
      const CStyleValue& pattern = style.*kind->fillPattern;
      if (Applies(fore, force)) topic->SetFillForegnd(LowByte(fore.Get()));
      if (Applies(back, force)) topic->SetFillPatColor(LowByte(back.Get()));
      if (Applies(pattern, force)) topic->SetFillPattern(pattern.Get());
    }
    if (withText != FALSE && topic->GetTextBlock(0) != nullptr) ApplyTextFormats(topic, style, *kind, force, drawing);
  }

  if (context != nullptr) context->EndBatchEdit();
}
