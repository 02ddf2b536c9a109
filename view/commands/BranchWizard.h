// The Branch Wizard dialog as the map view's command reaches it: the dialogs
// register a runner, and the dialog marks its lifetime so that a second
// command while one is open does nothing. Without a runner the command builds
// the tree and shows nothing.
#pragma once

class CMapObject;
class CPlexarView;
class CTopicTree;

class IBranchWizard {
 public:
  virtual ~IBranchWizard() = default;
  // Runs the dialog modally for view on tree; object is the map object the
  // tree was built from, null for an empty tree. The dialog adds and deletes
  // topics through the view; tree stays the caller's.
  virtual void RunModal(CPlexarView* view, CTopicTree* tree, CMapObject* object) = 0;
};

// Installs the runner (null: none) and answers the one installed before.
IBranchWizard* SetBranchWizard(IBranchWizard* wizard);
IBranchWizard* GetBranchWizard();

// Held by a Branch Wizard dialog for its whole life (constructed with it,
// destroyed with it); while one exists the command is ignored.
class CBranchWizardPresence {
 public:
  CBranchWizardPresence();
  ~CBranchWizardPresence();
  CBranchWizardPresence(const CBranchWizardPresence&) = delete;
  CBranchWizardPresence& operator=(const CBranchWizardPresence&) = delete;

  static bool Exists();
};
