// The message boxes as a test sees them: installed while it lives, it
// records every one shown and answers it from a script, or with one fixed
// answer once the script has run out.
#pragma once

#include <string>
#include <vector>

#include "platform/base/IPrompt.h"
#include "platform/ui/dialogs/DialogApi.h"

namespace prompt_support {

class ScriptedPrompt : public IPrompt {
 public:
  explicit ScriptedPrompt(int fallback = IDYES) : answer(fallback), m_previous(SetPrompt(this)) {}
  ~ScriptedPrompt() override { SetPrompt(m_previous); }
  ScriptedPrompt(const ScriptedPrompt&) = delete;
  ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

  int ShowMessage(const CString& text, const CString& caption, UINT type) override {
    texts.emplace_back(text.c_str());
    captions.emplace_back(caption.c_str());
    types.push_back(type);
    if (answers.empty()) return answer;
    const int next = answers.front();
    answers.erase(answers.begin());
    return next;
  }

  std::vector<std::string> texts;
  std::vector<std::string> captions;
  std::vector<UINT> types;
  // Taken in order, one a message box.
  std::vector<int> answers;
  // What every message box after the script is answered.
  int answer;

 private:
  IPrompt* m_previous;
};

}  // namespace prompt_support
