// The grid's rows, columns and cells, and the bounds-tested vector that
// holds them: an index outside it throws the standard range exception
// instead of reading past the end.
#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CGdiOutputDevice;
class CGridCross;
class CGridCrossRow;
class CInPlaceEditor;
class CMapObject;

template <class T>
class CGridCrossVector {
 public:
  int GetSize() const { return static_cast<int>(m_Items.size()); }
  bool IsValidIndex(int index) const { return index >= 0 && index < GetSize(); }
  T& operator[](int index) {
    if (!IsValidIndex(index)) throw std::out_of_range("invalid vector<T> subscript");
    return m_Items[static_cast<std::size_t>(index)];
  }
  const T& operator[](int index) const {
    if (!IsValidIndex(index)) throw std::out_of_range("invalid vector<T> subscript");
    return m_Items[static_cast<std::size_t>(index)];
  }
  // At or past the end appends.
  void InsertAt(int index, T item) {
    if (index < 0 || index >= GetSize()) {
      m_Items.push_back(std::move(item));
    } else {
      m_Items.insert(m_Items.begin() + index, std::move(item));
    }
  }
  void Add(T item) { m_Items.push_back(std::move(item)); }
  void RemoveAt(int index) {
    if (!IsValidIndex(index)) throw std::out_of_range("invalid vector<T> subscript");
    m_Items.erase(m_Items.begin() + index);
  }
  void Clear() { m_Items.clear(); }
  void Reserve(int count) { m_Items.reserve(static_cast<std::size_t>(count > 0 ? count : 0)); }
  // Removes count items from index on in one move of the rest.
  void RemoveRange(int index, int count) {
    if (count <= 0) return;
    if (!IsValidIndex(index) || count > GetSize() - index) throw std::out_of_range("invalid vector<T> subscript");
    m_Items.erase(m_Items.begin() + index, m_Items.begin() + index + count);
  }

 private:
  std::vector<T> m_Items;
};

// Cell flag bits.
constexpr DWORD kGridAlignLeft = 0x1;
constexpr DWORD kGridAlignRight = 0x2;
constexpr DWORD kGridAlignCentre = 0x3;
constexpr DWORD kGridAlignHorzMask = 0x3;
constexpr DWORD kGridAlignTop = 0x4;
constexpr DWORD kGridAlignBottom = 0x8;
constexpr DWORD kGridAlignMiddle = 0xC;
constexpr DWORD kGridAlignVertMask = 0xC;
constexpr DWORD kGridCellSelected = 0x10;
constexpr DWORD kGridCellCurrent = 0x20;
constexpr DWORD kGridCellCaption = 0x40;

// A row keeps its cells by value, side by side: a cell's address holds
// until a column is inserted or deleted.
class CGridCrossCell {
 public:
  explicit CGridCrossCell(CGridCrossRow* row) : m_pRow(row) {}

  // A read-only caption, centred both ways.
  void SetCaption(const CString& text);
  bool IsReadOnly() const { return (m_Flags & kGridCellCaption) != 0; }
  // The row's 13 x 13 expand button at (left, middle); empty, and nothing
  // drawn, for a row without children.
  RECT DrawExpandButton(CGdiOutputDevice* device, int left, int top, int right, int bottom, int level);

  DWORD m_Flags = kGridAlignLeft | kGridAlignMiddle;
  CString m_Text;
  CGridCrossRow* m_pRow;
};

class CGridCrossColumn {
 public:
  explicit CGridCrossColumn(CGridCross* grid) : m_pGrid(grid) {}
  virtual ~CGridCrossColumn() = default;

  int GetExtent() const { return m_Visible ? m_Width : 0; }
  // Raised to the minimum and lowered to the maximum where those are set.
  int LimitWidth(int width) const;

  int m_Width = 50;
  CString m_Caption;
  bool m_Visible = true;
  bool m_Resizable = true;
  int m_MinWidth = 20;
  int m_MaxWidth = -1;
  CInPlaceEditor* m_pEditor = nullptr;
  CGridCross* m_pGrid;
};

class CGridCrossRow {
 public:
  // One new cell for each column of the grid.
  CGridCrossRow(CGridCross* grid, int cellCount, int height);
  virtual ~CGridCrossRow() = default;
  CGridCrossRow(const CGridCrossRow&) = delete;
  CGridCrossRow& operator=(const CGridCrossRow&) = delete;

  int GetCellCount() const { return m_Cells.GetSize(); }
  // Null outside the row.
  CGridCrossCell* GetCell(int column) { return m_Cells.IsValidIndex(column) ? &m_Cells[column] : nullptr; }
  const CGridCrossCell* GetCell(int column) const {
    return m_Cells.IsValidIndex(column) ? &m_Cells[column] : nullptr;
  }
  int GetExtent() const { return m_Visible ? m_Height : 0; }
  int GetHeight() const { return m_Height; }
  bool IsVisible() const { return m_Visible; }
  // Raised to the minimum and lowered to the maximum where those are set;
  // the grid the row belongs to lays its rows out again.
  void SetHeight(int height);
  // A header row's cells become captions of their columns.
  void SetHeader(bool header);
  void InsertCell(int index);
  void AppendCell();
  void DeleteCell(int index);

  CGridCrossVector<CGridCrossCell> m_Cells;
  CGridCross* m_pGrid;
  bool m_Header = false;
  CMapObject* m_pData = nullptr;
  bool m_Resizable = true;
  int m_MinHeight = 14;
  int m_MaxHeight = -1;
  bool m_HasChildren = false;
  bool m_Expanded = false;
  int m_Level = 0;
  RECT m_ExpandButton{};
  RECT m_PrintTextRect{};
  RECT m_PrintNoteRect{};
  RECT m_PrintLinkRect{};

 private:
  // Only through SetHeight, which tells the grid.
  int m_Height;
  bool m_Visible = true;
};
