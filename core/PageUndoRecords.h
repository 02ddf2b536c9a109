// The data of the undo actions on the page list (5 remove, 6 insert, 138
// reorder) and of the map style copy (131).
#pragma once

#include <memory>
#include <vector>

#include "core/CUndoAction.h"
#include "platform/base/WinTypes.h"

class CMapPage;
class CMapStyle;

constexpr int UndoRemovePage = 5;
constexpr int UndoInsertPage = 6;
constexpr int UndoArrangement = 130;
constexpr int UndoMapStyle = 131;
constexpr int UndoInsertAutoNumbers = 135;
constexpr int UndoRemoveAutoNumbers = 136;
constexpr int UndoBranchOrdering = 137;
constexpr int UndoPageOrder = 138;

// 5: the page at the index leaves the list.
class CPageIndexUndoRecord : public CUndoRecord {
 public:
  CPageIndexUndoRecord(int index, int renumber) : m_Index(index), m_Renumber(renumber) {}
  int m_Index;
  int m_Renumber;
};

// 6: a page out of the document, owned until it is back in the list.
class CPageUndoRecord : public CUndoRecord {
 public:
  CPageUndoRecord(CMapPage* page, int index, BYTE renumber);
  CPageUndoRecord(const CPageUndoRecord&) = delete;
  CPageUndoRecord& operator=(const CPageUndoRecord&) = delete;
  ~CPageUndoRecord() override;
  void ReleaseAppliedObjects() override { m_pPage = nullptr; }

  CMapPage* m_pPage;
  int m_Index;
  BYTE m_Renumber;
};

// 138: the pages in the wanted order with their page numbers. The pages
// are the document's; applying puts them back only when they are exactly
// the document's pages.
class CPageOrderUndoRecord : public CUndoRecord {
 public:
  std::vector<CMapPage*> m_Pages;
  std::vector<int> m_Numbers;
};

// 131: a copy of a map style, owned.
class CMapStyleUndoRecord : public CUndoRecord {
 public:
  explicit CMapStyleUndoRecord(std::unique_ptr<CMapStyle> copy);
  ~CMapStyleUndoRecord() override;

  CMapStyle* GetStyle() const { return m_Style.get(); }

 private:
  std::unique_ptr<CMapStyle> m_Style;
};
