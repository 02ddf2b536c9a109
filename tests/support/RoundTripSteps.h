// The step kinds of the round-trip harness: the map's commands as a user
// gives them, each through the view's message map, the in-place editor's
// keys or the mouse on the view's window. The table's order is the fuzz
// target's numbering: new kinds go at its end.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/VirtualKeys.h"
#include "tests/support/RoundTripDriver.h"

namespace round_trip {

namespace command {
constexpr UINT AddBranch = 1237;
constexpr UINT AddTopic = 35195;
constexpr UINT AddSubtopic = 35196;
constexpr UINT RemoveTopic = 35197;
constexpr UINT Outdent = 35198;
constexpr UINT Indent = 35199;
constexpr UINT MoveUp = 35200;
constexpr UINT MoveDown = 35201;
constexpr UINT EditText = 32851;
constexpr UINT Delete = 32775;
constexpr UINT Undo = 57643;
constexpr UINT Redo = 57644;
constexpr UINT Bold = 1176;
constexpr UINT Italic = 1177;
constexpr UINT EnterAddTopic = 33422;
constexpr UINT TurnIntoTheme = 33419;
}  // namespace command

namespace steps {

// Words a step types, picked by its number.
inline const char* Word(int number) {
  static const char* const words[] = {"Plan", "Budget review", "x", "Q3 figures", "Team", "A longer topic text"};
  return words[static_cast<std::size_t>(number) % (sizeof words / sizeof words[0])];
}

// Selects the topic a picks and gives command; a new topic's text is then
// open, and b decides whether a word is typed into it.
inline bool AddWith(Session& s, const Step& step, UINT id, bool skipThemes) {
  CMapObject* target = s.Pick(step.a, skipThemes);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(id)) return false;
  if (step.b % 2 == 0 && s.Editor() != nullptr) s.Driver().TypeText(s.Editor(), Word(step.b / 2));
  s.CommitText();
  return true;
}

// Opens the picked topic's text, moves the caret to its end and types.
inline bool TypeText(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
  // b's low bit: replace everything, or add at the end.
  if (step.b % 2 == 1) s.Driver().PressKey(s.Editor(), VK_END);
  s.Driver().TypeText(s.Editor(), Word(step.b / 2));
  s.CommitText();
  return true;
}

// Types a word, then makes its first half bold or italic: two runs.
inline bool FormatText(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
  s.Driver().TypeText(s.Editor(), "Bold and plain");
  auto* editor = s.View()->m_pTextEditor;
  editor->SetSel(0, 4 + step.b % 5);
  s.Pump();
  s.View()->SendMessage(WM_COMMAND, step.b % 2 == 0 ? command::Bold : command::Italic, 0);
  s.Pump();
  s.CommitText();
  return true;
}

inline bool CommandOnTopic(Session& s, const Step& step, UINT id, bool skipThemes) {
  CMapObject* target = s.Pick(step.a, skipThemes);
  if (target == nullptr) return false;
  s.Select({target});
  return s.Command(id);
}

// Two topics selected, then Delete: the selection goes at once.
inline bool DeleteSelection(Session& s, const Step& step) {
  CMapObject* first = s.Pick(step.a, true);
  CMapObject* second = s.Pick(step.b, true);
  if (first == nullptr) return false;
  s.Select({first, second});
  return s.Command(command::Delete);
}

// Drags the picked topic (with its sub-tree) by an offset b chooses.
inline bool MoveTopic(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a, true);
  if (target == nullptr) return false;
  s.Select({});
  const CDoublePoint from = Session::PinOf(target);
  const double dx = ((step.b % 7) - 3) * 90.0;
  const double dy = (((step.b / 7) % 7) - 3) * 60.0;
  s.Drag(from, CDoublePoint(from.x + dx, from.y + dy));
  return true;
}

// Drags the picked topic onto another, which becomes its parent.
inline bool DropOnTopic(Session& s, const Step& step) {
  CMapObject* moved = s.Pick(step.a, true);
  CMapObject* target = s.Pick(step.b);
  if (moved == nullptr || target == nullptr || moved == target) return false;
  s.Select({});
  s.Drag(Session::PinOf(moved), Session::PinOf(target));
  return true;
}

}  // namespace steps

// The kinds every sequence draws from, weighted toward what users do most.
inline std::vector<StepKind> DefaultStepKinds() {
  using namespace steps;
  return {
      {"AddMainTopic", 6, [](Session& s, const Step& t) { return AddWith(s, t, command::AddBranch, false); }},
      {"AddSubtopic", 6, [](Session& s, const Step& t) { return AddWith(s, t, command::AddSubtopic, false); }},
      {"AddSibling", 5, [](Session& s, const Step& t) { return AddWith(s, t, command::AddTopic, true); }},
      {"TypeText", 6, TypeText},
      {"FormatText", 2, FormatText},
      {"Delete", 2, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Delete, true); }},
      {"RemoveTopic", 2, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::RemoveTopic, true); }},
      {"DeleteSelection", 1, DeleteSelection},
      {"MoveTopic", 4, MoveTopic},
      {"DropOnTopic", 2, DropOnTopic},
      {"MoveUp", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::MoveUp, true); }},
      {"MoveDown", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::MoveDown, true); }},
      {"Indent", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Indent, true); }},
      {"Outdent", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Outdent, true); }},
      {"AddFreeTopic", 1, [](Session& s, const Step& t) {
         s.Select({});
         if (!s.Command(command::EnterAddTopic)) return false;
         if (t.b % 2 == 0 && s.Editor() != nullptr) s.Driver().TypeText(s.Editor(), Word(t.b / 2));
         s.CommitText();
         return true;
       }},
      {"TurnIntoTheme", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::TurnIntoTheme, true); }},
      {"Undo", 2, [](Session& s, const Step&) { return s.Command(command::Undo); }},
      {"Redo", 1, [](Session& s, const Step&) { return s.Command(command::Redo); }},
  };
}

}  // namespace round_trip
