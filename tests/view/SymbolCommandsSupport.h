// A map window for the tests of the symbol and branch commands: the real
// Branches masters with a small generated Codes library beside them, whose
// three items are square symbols 40, 60 and 30 units wide, and the helpers
// that put symbols on topics and read them back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "objects/mapobject/MapObjectRows.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/ISymbolTable.h"
#include "platform/ui/CCmdUI.h"
#include "tests/support/FakeSymbolTable.h"
#include "tests/view/MapCommandsSupport.h"
#include "tests/support/CommandState.h"

namespace symbol_commands {

// The built-in libraries: the Branches masters of the build, and a Codes
// library made here. Symbol numbers come from the symbol table, as the
// symbols bar gives them.
class CodesLibraries : public IBuiltInLibraries {
 public:
  explicit CodesLibraries(const std::vector<double>& widths) {
    for (size_t i = 0; i < widths.size(); ++i) {
      auto item = std::make_unique<CLibraryItem>();
      item->m_Name.Format("Code %d", static_cast<int>(i));
      item->SetObject(std::unique_ptr<CMapObject>(MakeSymbol(widths[i])));
      m_codes.AppendItem(std::move(item));
      m_numbers.push_back(m_table.Enter(static_cast<int>(i), 14 + static_cast<int>(i)));
    }
    m_previous = SetBuiltInLibraries(this);
  }
  ~CodesLibraries() override { SetBuiltInLibraries(m_previous); }
  CodesLibraries(const CodesLibraries&) = delete;
  CodesLibraries& operator=(const CodesLibraries&) = delete;

  // The symbol number of Codes item index.
  int Number(int index) const { return m_numbers[static_cast<size_t>(index)]; }

  CMapObject* FindBranchTemplate(const char* name) override {
    return branch_masters::SharedLibraries().FindBranchTemplate(name);
  }
  CShapeLibrary* GetBranchesLibrary() override { return branch_masters::SharedLibraries().GetBranchesLibrary(); }
  const CFontMap* GetBranchesLibraryFonts() override {
    return branch_masters::SharedLibraries().GetBranchesLibraryFonts();
  }
  CShapeLibrary* GetCodesLibrary() override { return &m_codes; }
  const CFontMap* GetCodesLibraryFonts() override { return &m_codes.m_FontTable; }
  CMapObject* GetSymbolTemplate(int number) override {
    CLibraryItem* item = m_codes.GetItem(GetSymbolItemIndex(number));
    return item != nullptr ? item->GetObject() : nullptr;
  }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}

 private:
  // A square template at scale 1: no page, its pin at its centre.
  static CShapeObject* MakeSymbol(double width) {
    auto* shape = new CShapeObject;
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, width, width), true);
    shape_scene::SetPlain(shape->m_Cells.Width, width);
    shape_scene::SetPlain(shape->m_Cells.Height, width);
    shape_scene::SetPlain(shape->m_Cells.OriginX, 0);
    shape_scene::SetPlain(shape->m_Cells.OriginY, 0);
    shape_scene::SetPlain(shape->m_Cells.LocPinX, width / 2);
    shape_scene::SetPlain(shape->m_Cells.LocPinY, width / 2);
    shape->ResetChildOffset();
    return shape;
  }

  FakeSymbolTable m_table;
  CShapeLibrary m_codes;
  std::vector<int> m_numbers;
  IBuiltInLibraries* m_previous = nullptr;
};

class SymbolCommandsFixture : public map_commands::MapCommandsFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapCommandsFixture::SetUp());
    m_codes = std::make_unique<CodesLibraries>(std::vector<double>{40, 60, 30});
  }
  void TearDown() override {
    m_codes.reset();
    MapCommandsFixture::TearDown();
  }

  int Symbol(int index) const { return m_codes->Number(index); }

  static CMapObject* Body(CMapObject* topic) { return topic->GetTopicBody(); }
  static double Width(CMapObject* object) { return object->GetTransformCells()->Width.GetValue(); }
  static double PinX(CMapObject* object) { return object->GetTransformCells()->OriginX.GetValue(); }

  // The symbols on a topic's body, in member order.
  static std::vector<CMapObject*> SymbolsOf(CMapObject* topic) {
    std::vector<CMapObject*> symbols;
    CMapObject* body = Body(topic);
    for (int i = 0; body != nullptr && i < body->GetMemberCount(); ++i)
      if (body->GetMember(i)->GetElementType() >= 25) symbols.push_back(body->GetMember(i));
    return symbols;
  }
  static std::vector<int> NumbersOf(CMapObject* topic) {
    std::vector<int> numbers;
    for (CMapObject* symbol : SymbolsOf(topic)) numbers.push_back(symbol->GetElementType());
    return numbers;
  }

  void AddSymbols(CMapObject* topic, std::initializer_list<int> indexes) {
    Select({topic});
    for (int index : indexes) m_view->AddSymbol(Symbol(index));
  }

  bool Enabled(UINT id) { return CommandEnabled(m_view, id); }

  // What Undo must give back of the page: for each top-level object in
  // order, its element type, parent, place, size, link and the symbols it
  // carries with their pins; attached objects with their topics.
  std::string Dump() {
    std::ostringstream out;
    out.precision(10);
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      CMapObject* object = m_root->GetMember(i);
      const CShapeCellBlock& cells = *object->GetTransformCells();
      out << i << ": type " << object->GetElementType() << " parent " << IndexOnPage(object->GetParent())
          << " attached to " << IndexOnPage(object->m_pAttachedTo) << " pin " << cells.OriginX.GetValue() << ","
          << cells.OriginY.GetValue() << " size " << cells.Width.GetValue() << "x" << cells.Height.GetValue()
          << " click " << object->GetDblClickAction();
      for (int r = 0; r < object->GetControlRowCount(); ++r)
        out << " control " << object->GetControlRow(r)->X.GetValue() << "," << object->GetControlRow(r)->Y.GetValue();
      if (const CHyperlink* link = object->GetHyperlink()) out << " link " << link->m_Kind << ":" << link->m_PageId;
      if (object->IsBranchTopic()) {
        out << " body " << Width(Body(object));
        for (CMapObject* symbol : SymbolsOf(object)) out << " symbol " << symbol->GetElementType() << "@" << PinX(symbol);
      }
      out << "\n";
    }
    return out.str();
  }
  int IndexOnPage(const CMapObject* object) {
    for (int i = 0; object != nullptr && i < m_root->GetMemberCount(); ++i)
      if (m_root->GetMember(i) == object) return i;
    return -1;
  }

  std::unique_ptr<CodesLibraries> m_codes;
};

}  // namespace symbol_commands
