// Text services around topics: automatic hyperlinks from a topic's text,
// rich-edit formats carried back into character runs, topics as one
// indented RTF document, and outline text split into maps at marker lines.
#include <memory>
#include <new>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/FormatRecords.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/TopicText.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"
#include "document/LoadText.h"
#include "resources/resource.h"

namespace {

// The double-click action that opens the object's hyperlink.
constexpr int kOpenHyperlinkAction = 5;
constexpr int kTwipsPerLevel = 367;

bool IsAutomaticLink(const CHyperlink* link) { return link != nullptr && link->m_LinkFlag != 0; }

// The topic's own text block, where its runs and colours live.
CTextBlock* OwnTextBlockOf(CMapObject* topic) {
  CMapObject* owner = topic->GetTextOwner();
  if (owner == nullptr) owner = topic;
  return dynamic_cast<CTextBlock*>(owner->GetTextBlock(0));
}

void MapTextServicesSetUnlessGuarded(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

}  // namespace

// ---- Hyperlinks from topic texts ----

void CMapOperations::SetTopicHyperlink(CMapObject* topic) {
  if (topic == nullptr || topic->GetTextBlock(0) == nullptr) return;
  CString text = topic->GetText();
  CHyperlink* old = topic->m_pHyperlink;
  // A link the user set stays whatever the text says.
  if (old != nullptr && !IsAutomaticLink(old)) return;
  CUndoList* undo = m_pDocument->m_Drawing.GetUndoList();
  const bool record = undo != nullptr && undo->IsRecording();

  if (!IsHyperlinkText(text)) {
    // A link made from an earlier text would otherwise lead somewhere the
    // topic no longer names.
    if (old == nullptr) return;
    topic->m_pHyperlink = nullptr;
    std::unique_ptr<CHyperlink> kept(old);
    if (record)
      m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(
          UndoEditHyperlink, topic, std::make_unique<CHyperlinkUndoRecord>(std::move(kept))));
    return;
  }

  CHyperlink* link = new (std::nothrow) CHyperlink;
  if (link == nullptr) {
    ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  link->m_Kind = 3;
  link->SetTarget(text);
  link->m_LinkFlag = 1;
  topic->m_pHyperlink = link;
  topic->SetHyperlinkPage(m_pDocument->m_Drawing.GetPageId(0));
  std::unique_ptr<CHyperlink> kept(old);
  if (record)
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoEditHyperlink, topic,
                                                             std::make_unique<CHyperlinkUndoRecord>(std::move(kept))));

  if (topic->m_DblClickAction != kOpenHyperlinkAction) {
    if (record)
      m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(
          UndoDblClickAction, topic,
          std::make_unique<CDblClickUndoRecord>(topic->m_DblClickAction, topic->PeekExtras().m_DblClickArg)));
    CUndoAction change(UndoDblClickAction, topic,
                       std::make_unique<CDblClickUndoRecord>(kOpenHyperlinkAction, topic->PeekExtras().m_DblClickArg));
    m_pDocument->ApplyUndoAction(&change, TRUE);
  }
}

// ---- Rich-edit formats into runs ----

void CMapOperations::ApplyCharFormatToRun(CCharRun* run, const CHARFORMAT& format) {
  if (run == nullptr) return;
  if ((format.dwMask & CFM_SIZE) != 0) MapTextServicesSetUnlessGuarded(run->Size, format.yHeight);
  MapTextServicesSetUnlessGuarded(run->Style, CharEffectsToTextStyle(format.dwEffects, format.dwMask));
  CDrawing& drawing = m_pDocument->m_Drawing;
  if ((format.dwMask & CFM_COLOR) != 0) MapTextServicesSetUnlessGuarded(run->Color, drawing.GetNearestColorIndex(format.crTextColor));
  if ((format.dwMask & CFM_FACE) != 0 && (format.dwMask & CFM_CHARSET) != 0) {
    char face[RICHEDIT_FACESIZE + 1] = {};
    for (int i = 0; i < RICHEDIT_FACESIZE && format.szFaceName[i] != '\0'; ++i) face[i] = format.szFaceName[i];
    MapTextServicesSetUnlessGuarded(run->Font, drawing.FindOrAddFont(face, format.bCharSet));
  }
}

// ---- Topics as RTF ----

int CMapOperations::WriteTopicsRtf(CString& out, const CMapObjectArray& topics) {
  out += "{\\rtf1 \\ansi";
  const CDrawing& drawing = m_pDocument->m_Drawing;
  CFontMap fonts;
  CDWordArray colours;
  for (int i = 0; i < topics.GetSize(); ++i) {
    if (CTextBlock* text = topics[i] != nullptr ? OwnTextBlockOf(topics[i]) : nullptr) {
      text->CollectRunFonts(fonts, drawing.GetFontTable());
      text->CollectRunColors(colours);
    }
  }
  out += "\n{\\fonttbl";
  for (int i = 0; i < fonts.GetCount(); ++i) {
    const CFontMapEntry* entry = fonts.GetAt(i);
    CString face(entry->m_Font.m_FaceName, entry->m_Font.GetFaceNameLength());
    CString line;
    line.Format("{\\f%d\\fnil\\fcharset%d %s;}", entry->m_Id, entry->m_Font.m_Charset, RtfEscapeText(face).c_str());
    out += line;
  }
  out += "}\n{\\colortbl ";
  for (int i = 0; i < colours.GetSize(); ++i) {
    const COLORREF colour = colours[i];
    CString entry;
    entry.Format("\\red%d\\green%d\\blue%d; ", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    out += entry;
  }
  out += "}\n\\viewkind4\\uc1\n\\par\\ql";
  for (int i = 0; i < topics.GetSize(); ++i)
    if (topics[i] != nullptr) WriteTopicRtf(topics[i], out, colours);
  out += "}";
  return 1;
}

void CMapOperations::WriteTopicRtf(CMapObject* topic, CString& out, const CDWordArray& colours) {
  CString indent;
  indent.Format("\n\\li%d\\sb200", topic->m_TreeLevel * kTwipsPerLevel);
  out += indent;
  if (CTextBlock* text = OwnTextBlockOf(topic)) text->AppendRtf(out, 0, &colours);
}

// ---- Outline text into maps ----

bool IsSpaceChar(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigitChar(int c) { return c >= '0' && c <= '9'; }

bool SplitTextAtMapMarkers(CString& text, CStringArray& items, const CString& separator) {
  // Line breaks become single carriage returns.
  std::string normal;
  const std::string& source = text.Str();
  normal.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
      normal += '\r';
      ++i;
    } else {
      normal += source[i] == '\n' ? '\r' : source[i];
    }
  }
  text = CString(normal.c_str(), static_cast<int>(normal.size()));

  const std::string& marker = separator.Str();
  const int before = static_cast<int>(items.GetSize());
  std::string piece;
  // The start of the text counts as a line start, so that a file opening
  // with a marker line does not carry that line into its first map.
  bool lineStart = true;
  bool inMarker = false;
  long cut = -1;
  const size_t length = normal.size();
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(normal[i]);
    if (inMarker && !IsSpaceChar(c)) {
      if (!marker.empty() && normal.compare(i, marker.size(), marker) == 0) {
        piece.resize(cut > 0 ? static_cast<size_t>(cut) : 0);
        if (!piece.empty()) items.Add(CString(piece.c_str(), static_cast<int>(piece.size())));
        piece.clear();
        while (i < length && normal[i] != '\r') ++i;
        inMarker = false;
        cut = -1;
        // The skipped line's break ends it: the next line starts afresh.
        lineStart = true;
        continue;
      }
      inMarker = false;
      cut = -1;
      lineStart = false;
      piece += static_cast<char>(c);
      continue;
    }
    piece += static_cast<char>(c);
    if (c == '\r') {
      // A marker ends with its line: ">>" alone on a line marks nothing, and
      // the line after it is looked at afresh.
      inMarker = false;
      lineStart = true;
      cut = static_cast<long>(piece.size()) - 1;
      continue;
    }
    if (IsSpaceChar(c) || inMarker) continue;
    if (lineStart && c == '>' && i + 1 < length && normal[i + 1] == '>') {
      piece += '>';
      ++i;
      inMarker = true;
      continue;
    }
    lineStart = false;
    cut = -1;
  }
  if (!piece.empty()) items.Add(CString(piece.c_str(), static_cast<int>(piece.size())));
  return items.GetSize() > before;
}
