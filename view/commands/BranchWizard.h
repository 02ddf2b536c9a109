// The Branch Wizard's presence: the command holds one for as long as its
// wizard runs, and while one exists a second command, and the map's Undo
// and Redo (which would take topics from under the wizard's tree), do
// nothing.
#pragma once

class CBranchWizardPresence {
 public:
  CBranchWizardPresence();
  ~CBranchWizardPresence();
  CBranchWizardPresence(const CBranchWizardPresence&) = delete;
  CBranchWizardPresence& operator=(const CBranchWizardPresence&) = delete;

  static bool Exists();
};
