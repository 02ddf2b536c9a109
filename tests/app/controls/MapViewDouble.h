// A map view for the frame and bar tests: it shows one page of its own
// drawing, answers the rulers from fields the tests set, and records the
// page switches, scroll messages and guide drags it is asked for.
#pragma once

#include <vector>

#include "app/controls/MapFrameView.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "platform/ui/framework/CView.h"

class CMapViewDouble : public CView, public IMapFrameView {
  DECLARE_DYNCREATE(CMapViewDouble)

 public:
  struct GuideDrag {
    int x;
    int y;
    int orientation;
  };

  CMapViewDouble();
  ~CMapViewDouble() override;

  void OnDraw(CDC*) override {}
  // The frame's bars carry the view's scroll bars.
  CScrollBar* GetScrollBarCtrl(int bar) const override;

  CPageContext* GetPageContext() override { return &m_context; }
  CDoublePoint GetScrollOffset() override { return scroll; }
  CDoublePoint GetCentringOffset() override { return centring; }
  int GetCurrentTool() override { return tool; }
  CMapObject* GetContainerGroup() override { return container; }
  void UpdateGridSpacing() override { ++metricsUpdates; }
  double GetHorzTickSpacing() override { return spacing; }
  double GetVertTickSpacing() override { return spacing; }
  double RulerUnitsPerStep(double, double) override { return unitsPerTick; }
  double RulerStep() override { return 1.0; }
  CGuideObject* CreateGuideFromRuler(int x, int y, int orientation) override {
    guides.push_back({x, y, orientation});
    return nullptr;
  }
  void SetKeyFlags(UINT flags) override { keyFlags = flags; }
  BOOL HasTextEditor() override { return editing; }
  BOOL EndTextEdit(BOOL, BOOL) override {
    editing = FALSE;
    ++textEditsEnded;
    return FALSE;
  }
  void RefreshPageViews() override {}
  void EndKeyboardNudge() override {}
  void InvalidateView() override {}

  // Shows page index of the drawing, adding unnamed pages up to it.
  void ShowPage(int index, const char* name = "");

  CDrawing drawing;
  CDoublePoint scroll{0.0, 0.0};
  CDoublePoint centring{0.0, 0.0};
  int tool = 0;
  CMapObject* container = nullptr;
  double spacing = 100.0;
  double unitsPerTick = 10.0;
  BOOL editing = FALSE;
  int metricsUpdates = 0;
  int textEditsEnded = 0;
  UINT keyFlags = 0;
  std::vector<GuideDrag> guides;
  std::vector<int> pagesShown;
  std::vector<UINT> scrollCodes;

 protected:
  void OnSetActivePage();
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);

  DECLARE_MESSAGE_MAP()

 private:
  CPageContext m_context;
};
