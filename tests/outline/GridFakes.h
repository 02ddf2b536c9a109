// A fake host window, fake scroll bars and a recording editor for the grid
// engine, and a small outline-shaped grid over standalone topics.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossMode.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CInPlaceEditor.h"

namespace grid_fakes {

class FakeScrollBars;

class FakeHost : public CGridCrossHost {
 public:
  // With bars set, a shown bar takes 17 pixels of the client area.
  int GetClientRect(RECT* rect) override;
  COLORREF GetSysColor(int index) override {
    switch (index) {
      case 8: return 0x111111;
      case 14: return 0x141414;
      case 16: return 0x161616;
      default: return 0xEEEEEE;
    }
  }
  CFont* GetFont() override { return nullptr; }
  int InvalidateRect(const RECT* rect) override {
    invalidated.push_back(*rect);
    return 1;
  }
  int Invalidate() override {
    ++invalidations;
    return 1;
  }
  int UpdateWindow() override {
    ++updates;
    return 1;
  }
  int SetCursor(int kind) override {
    cursors.push_back(kind);
    return 1;
  }
  int SetFocus() override {
    ++focus;
    return 1;
  }
  int InvertRect(const RECT* rect) override {
    inverted.push_back(*rect);
    return 1;
  }
  int DrawInsertMarker(int left, int top, int right, int bottom, int indent) override {
    markers.push_back({left, bottom, right, indent});
    return 1;
  }
  int IsAutoScrolling() override { return autoScrolling; }
  int GetLogPixelsY() override { return 96; }

  RECT client{0, 0, 400, 300};
  const FakeScrollBars* bars = nullptr;
  int invalidations = 0;
  int updates = 0;
  int focus = 0;
  int autoScrolling = 0;
  std::vector<RECT> invalidated;
  std::vector<int> cursors;
  std::vector<RECT> inverted;
  // left, bottom, right, indent
  std::vector<std::vector<int>> markers;
};

class FakeScrollBars : public CGridCrossScrollBars {
 public:
  int GetVertPos() override { return v; }
  int GetHorzPos() override { return h; }
  int SetHorzPos(int pos) override {
    h = std::clamp(pos, hMin, std::max(hMin, hMax));
    return h;
  }
  int SetVertPos(int pos) override {
    v = std::clamp(pos, vMin, std::max(vMin, vMax));
    return v;
  }
  int SetHorzPage(int page) override { return hPage = page; }
  int SetVertPage(int page) override { return vPage = page; }
  int SetHorzMin(int min) override { return hMin = min; }
  int SetVertMin(int min) override { return vMin = min; }
  int SetHorzMax(int max) override { return hMax = max; }
  int SetVertMax(int max) override { return vMax = max; }
  int ScrollWindow(int dx, int dy, const RECT* area) override {
    scrolls.push_back({dx, dy});
    return 1;
  }
  int ShowScrollBar(int bar, int show) override {
    (bar == 0 ? hShown : vShown) = show != 0;
    ++showCalls;
    return 1;
  }

  int h = 0, v = 0;
  int hMin = 0, vMin = 0, hMax = 0, vMax = 0, hPage = 0, vPage = 0;
  bool hShown = false, vShown = false;
  int showCalls = 0;
  std::vector<std::pair<int, int>> scrolls;
};

class RecordingEditor : public CInPlaceEditor {
 public:
  int BeginEdit(RECT* cell, int row, int column, int typedChar) override {
    begun.push_back({row, column, typedChar});
    return opens;
  }
  int EndEdit() override {
    ++ended;
    return 1;
  }
  int PrepareEdit() override {
    ++prepared;
    return 1;
  }
  int CommitEdit() override {
    ++committed;
    return 1;
  }
  bool OnKey(int key) override {
    keys.push_back(key);
    return CInPlaceEditor::OnKey(key);
  }
  // What BeginEdit answers; 0 refuses the cell.
  int opens = 7;
  std::vector<std::vector<int>> begun;
  std::vector<int> keys;
  int ended = 0, prepared = 0, committed = 0;
};

inline int FakeHost::GetClientRect(RECT* rect) {
  *rect = client;
  if (bars != nullptr && bars->vShown) rect->right -= 17;
  if (bars != nullptr && bars->hShown) rect->bottom -= 17;
  return 1;
}

// A grid on the fakes; the host's lists of sinks are here too.
struct GridOnFakes {
  GridOnFakes() : grid(&host, &bars, &mouse, &keys, &edits) {}
  FakeHost host;
  FakeScrollBars bars;
  CGridCrossMouseSource mouse;
  CGridCrossKeySource keys;
  CGridCrossEditSource edits;
  CGridCross grid;
};

// The outline's four columns ("T", "H", "Symbols", "Topics") and body rows
// of the given heights, each with text "r<index>" in column 3.
inline void AddOutlineColumns(CGridCross& grid, int topicsWidth = 200) {
  grid.AppendColumn(20, CString("T"));
  grid.AppendColumn(20, CString("H"));
  grid.AppendColumn(40, CString("Symbols"));
  grid.AppendColumn(topicsWidth, CString("Topics"));
}

inline void AddBodyRows(CGridCross& grid, int count, int height = 20) {
  for (int i = 0; i < count; ++i) {
    const int at = grid.AppendRow(false, false);
    grid.GetRow(at)->SetHeight(height);
    if (CGridCrossCell* text = grid.GetRow(at)->GetCell(3); text != nullptr) {
      text->m_Text = CString("r") + CString(std::to_string(at).c_str());
    }
  }
  grid.UpdateLayout();
}

// Standalone topics: a tree of shapes linked by their child lists, owned
// here; the rows show them as an outline's rows would.
class TopicTree {
 public:
  CShapeObject* Add(const char* text, CShapeObject* parent) {
    auto topic = std::make_unique<CShapeObject>();
    topic->m_TextBlock->TheText.SetText(CString(text));
    if (parent != nullptr) parent->m_Children.Add(topic.get());
    m_Topics.push_back(std::move(topic));
    return m_Topics.back().get();
  }

 private:
  std::vector<std::unique_ptr<CShapeObject>> m_Topics;
};

// Makes the root's row 1 (level 0) and expands it as the outline does.
inline void ShowTree(CGridCross& grid, CMapObject* root) {
  const int at = grid.AppendRow(false, false);
  CGridCrossRow* row = grid.GetRow(at);
  row->m_pData = root;
  row->m_HasChildren = root->m_Children.GetSize() > 0;
  if (CGridCrossCell* text = row->GetCell(3); text != nullptr) text->m_Text = root->GetText();
  int index = at;
  grid.ExpandRow(row, root->m_Expanded != 0, &index);
  grid.UpdateLayout();
}

inline std::vector<int> SelectedRows(CGridCross& grid) {
  std::vector<int> rows;
  grid.GetSelection()->GetSelectedRows(rows, false);
  return rows;
}

}  // namespace grid_fakes
