// The end of an element copy: whatever failed reaches the storage the copy was made in.
#include <gtest/gtest.h>

#include "storage/CStorageBase.h"

namespace {

// Checks which error FinishElementCopy leaves on the target storage after it finishes a copy.
// FakeElement plays both sides with scripted results: it starts with a pending error, and its
// Commit sets a second error and returns a fixed answer. The target starts without an error, so
// whatever it holds afterwards came from the copy.
class FakeElement : public CStorageBase {
 public:
  FakeElement(StorageError pending, bool commits, StorageError commitError)
      : m_commits(commits), m_commitError(commitError) {
    SetError(pending);
  }
  bool Commit() {
    SetError(m_commitError);
    return m_commits;
  }
  CBinaryStream* GetUnderlyingStream() const override { return nullptr; }
  bool CheckAccess(bool) override { return true; }
  bool CheckOpenMode(StorageMode) override { return true; }

 private:
  bool m_commits;
  StorageError m_commitError;
};

TEST(FinishElementCopy, TheTargetGetsTheCopysErrorOrTheCommitsFailure) {
  struct Case {
    StorageError pending;
    bool commits;
    StorageError commitError;
    StorageError expected;
  };
  // A failed commit that names no error becomes STG_E_CANT_WRITE, while one that set
  // STG_E_NOT_FOUND passes that on.
  const Case cases[] = {
      {STG_OK, true, STG_OK, STG_OK},
      {STG_E_ACCESS_DENIED, true, STG_OK, STG_E_ACCESS_DENIED},
      {STG_OK, false, STG_OK, STG_E_CANT_WRITE},
      {STG_OK, false, STG_E_NOT_FOUND, STG_E_NOT_FOUND},
  };
  for (const Case& c : cases) {
    FakeElement copy(c.pending, c.commits, c.commitError);
    FakeElement target(STG_OK, true, STG_OK);
    FinishElementCopy(copy, target);
    EXPECT_EQ(target.PeekError(), c.expected) << c.pending << " " << c.commits << " " << c.commitError;
  }
}

}  // namespace
