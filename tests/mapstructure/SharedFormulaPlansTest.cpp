// Objects cloned from one master share their formula texts, and the
// compiler parses each text once and replays it for every further cell.
// Over every formula of every shipped master, placed on a page: a replay
// gives the tokens (with the cells of the object at hand) and the value that
// parsing the text for that cell gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ElementTypes.h"
#include "core/CFormulaEngine.h"
#include "core/CFormulaToken.h"
#include "platform/base/CrtCompat.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/mapstructure/MastersScene.h"

namespace {

struct SharedPlansCase {
  CMapObject* object;
  CCell* cell;
};

void SharedPlansCollect(CMapObject* object, std::vector<SharedPlansCase>& out) {
  std::vector<CCell*> cells;
  object->CollectCells(cells);
  for (CCell* cell : cells)
    if (cell != nullptr && !cell->GetFormula().IsEmpty()) out.push_back({object, cell});
  for (int i = 0; i < object->GetMemberCount(); ++i) SharedPlansCollect(object->GetMember(i), out);
}

// Every field a token of its kind holds, its arguments inside brackets.
std::string SharedPlansDump(const CFormulaTokenArray& tokens) {
  std::string out;
  for (int i = 0; i < tokens.GetSize(); ++i) {
    const CFormulaToken& token = *tokens.GetAt(i);
    out += CrtFormat("%d:", token.m_kind);
    switch (token.m_kind) {
      case TokenComparison: out += std::to_string(token.m_comparison); break;
      case TokenArithmetic: out += std::to_string(token.m_arithmetic); break;
      case TokenCellNumber:
      case TokenCellText: out += CrtFormat("%p", static_cast<void*>(token.m_cell)); break;
      case TokenInteger: out += std::to_string(token.m_integer); break;
      case TokenFunction: out += std::to_string(token.m_function); break;
      case TokenNumber: out += CrtFormat("%.17g", token.m_number); break;
      default: out += token.GetText().Str(); break;
    }
    for (int n = 0; n < token.GetArgumentCount(); ++n) out += "[" + SharedPlansDump(*token.GetArgument(n)) + "]";
    out += " ";
  }
  return out;
}

using SharedPlansArray = std::unique_ptr<CFormulaTokenArray, void (*)(CFormulaTokenArray*)>;

SharedPlansArray SharedPlansCompile(CFormulaEngine& engine, const SharedPlansCase& at) {
  return SharedPlansArray(engine.Compile(at.cell->GetFormula(), at.cell, at.object), &FreeFormulaTokenArray);
}

std::string SharedPlansValue(const CFormulaTokenArray& tokens) {
  CFormulaEngine::SetEvaluationOk(true);
  const CFormulaValue value = GetFormulaEngine().Evaluate(&tokens);
  const bool ok = CFormulaEngine::IsEvaluationOk();
  return (ok ? "" : "failed ") + (value.IsNumber() ? CrtFormat("%.17g", value.m_number)
                                                   : "\"" + value.GetText().Str() + "\"");
}

}  // namespace

TEST(SharedFormulaPlans, AReplayGivesEachMasterCellTheTokensAndValueOfParsingIt) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  masters_scene::Scene scene;
  // Two clones of each master: the second reads cells of its own.
  int placed = 0;
  for (int type = 0; type < 64; ++type) {
    const char* name = element_type::BranchMasterName(type);
    if (name == nullptr) continue;
    for (int copy = 0; copy < 2; ++copy)
      if (scene.Place(branch_masters::CloneMaster(name), 400.0 * placed, 300.0 * copy) != nullptr) ++placed;
  }
  ASSERT_GT(placed, 20);
  std::vector<SharedPlansCase> cases;
  SharedPlansCollect(scene.Root(), cases);
  ASSERT_GT(cases.size(), 500u);

  // Every text is parsed once by the shared engine before the comparison,
  // so that each compile compared below is a replay.
  CFormulaEngine shared;
  int compiled = 0;
  for (const SharedPlansCase& at : cases) compiled += SharedPlansCompile(shared, at) != nullptr ? 1 : 0;
  ASSERT_GT(compiled, 0);

  for (const SharedPlansCase& at : cases) {
    SCOPED_TRACE(at.cell->GetFormula().Str());
    CFormulaEngine parsing;
    const SharedPlansArray parsed = SharedPlansCompile(parsing, at);
    const SharedPlansArray replayed = SharedPlansCompile(shared, at);
    ASSERT_EQ(parsed == nullptr, replayed == nullptr);
    if (parsed == nullptr) continue;
    EXPECT_EQ(SharedPlansDump(*parsed), SharedPlansDump(*replayed));
    EXPECT_EQ(SharedPlansValue(*parsed), SharedPlansValue(*replayed));
  }
}
