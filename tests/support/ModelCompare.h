// Two documents compared object by object, as a save and a reopen must
// leave a map: pages, the object tree with ids, owners and topic parents,
// frames and every cell's formula, flag byte and value, texts with their
// runs, links, glue and attachments. Also the native bytes a save writes
// and a reader of them, so that tests can save, reopen and compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CMemFile.h"

namespace model_compare {

using Bytes = std::vector<BYTE>;

// The body and the chunk stream, as a saved file holds both.
inline Bytes SaveToBytes(CPlexarDoc& document) {
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    ar.SetDocument(&document);
    EXPECT_TRUE(document.SerializeBody(ar));
    document.SerializeChunks(ar);
    ar.Flush();
  }
  const auto length = static_cast<size_t>(file.GetLength());
  Bytes bytes(length);
  file.SeekToBegin();
  if (length != 0) file.Read(bytes.data(), static_cast<UINT>(length));
  return bytes;
}

// Reads bytes a save wrote into a document, as the document's open does up
// to its pages' preparation; answers whether the body was read. Binding
// the pages is the caller's (PreparePage), as the program's open leaves it
// to the view that shows them.
inline bool LoadFromBytes(CPlexarDoc& document, const Bytes& bytes) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
  {
    CArchiveStream ar(&file, CArchiveStream::load);
    ar.SetDocument(&document);
    if (!document.SerializeBody(ar)) return false;
    document.SerializeChunks(ar);
  }
  document.PreparePages();
  // As the document's completion of a load does before any page is shown:
  // formulas name objects by id.
  for (int i = 0; i < document.m_Drawing.GetPageCount(); ++i) {
    CMapPage* page = document.m_Drawing.GetPage(i);
    if (CMapObject* root = page->GetRootGroup()) root->SetGroup(nullptr);
    page->RebuildObjectIds();
  }
  return true;
}

// What the comparison looks at besides the model proper.
struct Options {
  // Significant digits of every number compared; a recomputation that
  // differs in the last bits of a double is not a change a user sees.
  int digits = 12;
  // The cached bounds and text extents the file stores.
  bool cachedExtents = true;
};

// One fact per key: "page 0 / 3.1 Width" → "value 965 formula '' kind 0x10".
using Facts = std::map<std::string, std::string>;

namespace detail {

inline std::string Number(double value, int digits) {
  if (value == 0.0) value = 0.0;  // -0 and 0 draw alike
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

inline std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", value);
  return text;
}

inline std::string Cell(const CCell& cell, int digits) {
  std::string fact = "kind " + Hex(cell.GetKind());
  if (dynamic_cast<const CStringCell*>(&cell) != nullptr)
    fact += " text '" + std::string(cell.GetText().Str()) + "'";
  else
    fact += " value " + Number(cell.GetDouble(), digits);
  fact += " formula '" + std::string(cell.GetFormulaText(CString()).Str()) + "'";
  return fact;
}

inline std::string Point(const CDoublePoint& point, int digits) {
  return "(" + Number(point.x, digits) + ", " + Number(point.y, digits) + ")";
}

inline std::string Id(const CMapObject* object) {
  return object == nullptr ? std::string("none") : std::to_string(object->GetObjectId());
}

inline void Link(Facts& facts, const std::string& key, const CHyperlink* link) {
  if (link == nullptr) {
    facts[key + " link"] = "none";
    return;
  }
  facts[key + " link"] = "kind " + std::to_string(link->m_Kind) + " target '" + link->m_Target.Str() + "' page " +
                         std::to_string(link->m_PageId) + " flag " + std::to_string(link->m_LinkFlag);
}

inline void Text(Facts& facts, const std::string& key, const CTextBlock& block, const Options& options) {
  facts[key + " text"] = std::string("'") + block.GetText().Str() + "'";
  std::string runs;
  for (int i = 0; i < block.m_Character.GetSize(); ++i) {
    const CCharRun* run = block.m_Character[i];
    if (run == nullptr) {
      runs += "[null]";
      continue;
    }
    runs += "[end " + std::to_string(run->m_EndPosition) + " font " + std::to_string(run->Font.GetValue()) +
            " size " + std::to_string(run->Size.GetValue()) + " style " + std::to_string(run->Style.GetValue()) +
            " colour " + std::to_string(run->Color.GetValue()) + "]";
  }
  facts[key + " character runs"] = runs;
  std::string paragraphs;
  for (int i = 0; i < block.m_Paragraf.GetSize(); ++i) {
    const CParaRun* run = block.m_Paragraf[i];
    paragraphs += run == nullptr ? std::string("[null]") : "[end " + std::to_string(run->m_EndPosition) + "]";
  }
  facts[key + " paragraph runs"] = paragraphs;
  const CPointTransform& placement = block.m_Placement;
  facts[key + " text placement"] = Number(placement.m_offsetX, options.digits) + " " +
                                   Number(placement.m_offsetY, options.digits) + " " +
                                   Number(placement.m_angle, options.digits);
  if (options.cachedExtents)
    facts[key + " text extent"] = Point(block.m_TextMin, options.digits) + "-" + Point(block.m_TextMax, options.digits);
}

inline void Object(Facts& facts, const std::string& key, CMapObject& object, const Options& options) {
  const int digits = options.digits;
  facts[key] = "type " + std::to_string(object.GetType()) + " id " + std::to_string(object.GetObjectId()) +
               " element " + std::to_string(object.GetElementType()) + " word " + Hex(object.m_TypeWord) + " 2d " +
               std::to_string(object.m_Is2D) + " layer " + std::to_string(object.m_LayerIndex);
  facts[key + " owner"] = Id(object.GetOwningGroup());
  facts[key + " topic parent"] = Id(object.GetParent());
  facts[key + " attached to"] = Id(object.m_pAttachedTo);
  facts[key + " glue"] = "begin " + Id(object.m_pGluedBegin) + "/" + std::to_string(object.m_ConnectTypeBegin) +
                         " end " + Id(object.m_pGluedEnd) + "/" + std::to_string(object.m_ConnectTypeEnd);
  // The name the file stores is the double-click text.
  facts[key + " names"] = std::string("'") + object.PeekExtras().m_DblClickText.Str() + "' '" +
                          object.PeekExtras().m_Description.Str() + "'";
  facts[key + " double-click"] =
      std::to_string(object.m_DblClickAction) + " " + std::to_string(object.PeekExtras().m_DblClickArg);
  facts[key + " format"] = "line " + std::to_string(object.m_LinePattern) + "/" +
                           std::to_string(object.m_LineWeight) + "/" + std::to_string(object.m_LineColor) +
                           " ends " + std::to_string(object.m_LineBegin) + "/" + std::to_string(object.m_LineEnd) +
                           "/" + std::to_string(object.m_LineEndSize) + " fill " +
                           std::to_string(object.m_FillPattern) + "/" + std::to_string(object.m_FillPatColor) +
                           " shadow " + std::to_string(object.m_ShadowPattern) + " protection " +
                           std::to_string(object.m_Protection) + " resize " + std::to_string(object.m_ResizeBehaviour);
  Link(facts, key, object.m_pHyperlink);
  facts[key + " local offset"] = Point(object.m_LocalOffset, digits);
  // A page's root group takes its bounds afresh, narrowed, whenever its
  // page is prepared.
  if (options.cachedExtents && object.GetOwningGroup() != nullptr)
    facts[key + " bounds"] = Point(object.m_BoundsCorner1, digits) + "-" + Point(object.m_BoundsCorner2, digits);

  // The frame under its own names, then every cell the object has, in the
  // order the object gives them.
  const CShapeCellBlock& frame = object.m_Cells;
  const std::pair<const char*, const CCell*> named[] = {{"PinX", &frame.OriginX},
                                                        {"PinY", &frame.OriginY},
                                                        {"Width", &frame.Width},
                                                        {"Height", &frame.Height},
                                                        {"LocPinX", &frame.LocPinX},
                                                        {"LocPinY", &frame.LocPinY},
                                                        {"Angle", &frame.Angle},
                                                        {"BeginX", &object.LineEnds().BeginX},
                                                        {"BeginY", &object.LineEnds().BeginY},
                                                        {"EndX", &object.LineEnds().EndX},
                                                        {"EndY", &object.LineEnds().EndY},
                                                        {"FillForegnd", &object.FillForegnd}};
  for (const auto& [name, cell] : named) facts[key + " " + name] = Cell(*cell, digits);
  std::vector<CCell*> cells;
  object.CollectCells(cells);
  facts[key + " cell count"] = std::to_string(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) facts[key + " cell " + std::to_string(i)] = Cell(*cells[i], digits);
  facts[key + " rows"] = "connections " + std::to_string(object.m_ConnectionPoints.GetSize()) + " controls " +
                         std::to_string(object.m_ControlRows.GetSize()) + " variables " +
                         std::to_string(object.PeekExtras().m_Variables.GetSize()) + " actions " +
                         std::to_string(object.PeekExtras().m_Actions.GetSize());

  if (auto* shape = dynamic_cast<CShapeObject*>(&object)) {
    std::string geometry;
    for (int s = 0; s < shape->m_Sections.GetSize(); ++s) {
      const CGeometrySection* section = shape->m_Sections[s];
      geometry += "[";
      for (int r = 0; section != nullptr && r < section->GetRowCount(); ++r)
        geometry += std::to_string(section->GetRow(r)->GetRowType());
      geometry += "]";
    }
    facts[key + " geometry"] = geometry;
    if (shape->m_TextBlock != nullptr) Text(facts, key, *shape->m_TextBlock, options);
  }
  for (int i = 0; i < object.GetMemberCount(); ++i)
    Object(facts, key + "." + std::to_string(i), *object.GetMember(i), options);
}

}  // namespace detail

// Every fact of the document's pages.
inline Facts Describe(CPlexarDoc& document, const Options& options = {}) {
  Facts facts;
  CDrawing& drawing = document.m_Drawing;
  facts["pages"] = std::to_string(drawing.GetPageCount());
  for (int p = 0; p < drawing.GetPageCount(); ++p) {
    CMapPage* page = drawing.GetPage(p);
    const std::string key = "page " + std::to_string(p);
    // A page's id is handed out afresh by every open; links name it.
    facts[key] = std::string("'") + page->GetName().Str() + "' value " + std::to_string(page->GetPageValue());
    if (CMapObject* root = page->GetRootGroup()) detail::Object(facts, key + " /", *root, options);
  }
  return facts;
}

// The facts that differ, one line each ("key: before → after"); empty when
// the two agree.
inline std::string Differences(const Facts& before, const Facts& after) {
  std::string lines;
  auto a = before.begin();
  auto b = after.begin();
  auto line = [&lines](const std::string& key, const std::string& was, const std::string& is) {
    lines += key + ": " + was + " -> " + is + "\n";
  };
  while (a != before.end() || b != after.end()) {
    if (b == after.end() || (a != before.end() && a->first < b->first)) {
      line(a->first, a->second, "(missing)");
      ++a;
    } else if (a == before.end() || b->first < a->first) {
      line(b->first, "(missing)", b->second);
      ++b;
    } else {
      if (a->second != b->second) line(a->first, a->second, b->second);
      ++a;
      ++b;
    }
  }
  return lines;
}

inline std::string Differences(CPlexarDoc& before, CPlexarDoc& after, const Options& options = {}) {
  return Differences(Describe(before, options), Describe(after, options));
}

// The first byte at which two files differ, for a message; -1 when equal.
inline long FirstDifference(const Bytes& a, const Bytes& b) {
  const size_t shorter = std::min(a.size(), b.size());
  for (size_t i = 0; i < shorter; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(shorter);
}

}  // namespace model_compare
