// A map view that a document finds in its view list, and an application
// with a printer of fixed metrics, for tests of the document's file body and
// page metrics.
#pragma once

#include "core/CPageContext.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "platform/ui/framework/CView.h"

// Shows the page at pageIndex when shown is set; its state is what a saved
// document keeps of it. Attach it to a document before the document goes.
class FakeMapView : public CView, public IDocMapView {
 public:
  FakeMapView() = default;
  FakeMapView(CPlexarDoc& document, CMapObject* shownObject, int pageIndex) : shown(shownObject), page(pageIndex) {
    document.AddView(this);
  }

  void OnDraw(CDC*) override {}
  CMapObject* GetShownObject() override { return shown; }
  CPageContext* GetPageContext() override { return &context; }
  int GetPageIndex() override { return page; }
  ILayerBar* GetLayerBar() override { return nullptr; }
  void InvalidateView() override {}
  int RepaintDirtyRect() override { return 0; }
  void UpdateScrollBars() override {}
  void ApplyLoadedViewSettings() override {}
  void SetUpPage(int) override {}
  void GoToPage(int) override {}
  void GetViewState(CPendingViewState& out) override { out = state; }

  CMapObject* shown = nullptr;
  int page = 0;
  CPageContext context;
  CPendingViewState state;
};

// Installed for its lifetime; the printer answers metrics as set.
class FakePrinterApplication : public IDocumentApplication {
 public:
  FakePrinterApplication() : m_Previous(SetDocumentApplication(this)) {}
  ~FakePrinterApplication() override { SetDocumentApplication(m_Previous); }
  FakePrinterApplication(const FakePrinterApplication&) = delete;
  FakePrinterApplication& operator=(const FakePrinterApplication&) = delete;

  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return printer; }
  void SerializeFileList(CArchive&) override {}

  CPrinterMetrics printer;

 private:
  IDocumentApplication* m_Previous;
};
