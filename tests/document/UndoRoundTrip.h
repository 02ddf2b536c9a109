// The apply/reverse round trip that every undo action must survive: the
// document's native bytes before an action, after it, after its reverse and
// after the reverse's own reverse.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "platform/base/CMemFile.h"
#include "tests/support/ByteBuilder.h"

namespace undotrip {

using Bytes = std::vector<BYTE>;

// The body and the chunk stream, as a saved file holds both.
inline Bytes Snapshot(CPlexarDoc& document) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  EXPECT_TRUE(document.SerializeBody(ar));
  document.SerializeChunks(ar);
  ar.Flush();
  return bytes::FileBytes(file);
}

// Applies the action as Undo and Redo do: its reverse is built first and,
// once the action has been carried out, takes over what the action took out
// of the document; the applied action lets go of what it put back. Answers
// the reverse, or null (the reverse dropped) when the action failed.
inline std::unique_ptr<CUndoAction> ApplyWithReverse(CPlexarDoc& document, CUndoAction& action) {
  std::unique_ptr<CUndoAction> reverse = document.MakeReverseAction(&action);
  if (document.ApplyUndoAction(&action, TRUE) == 0) return nullptr;
  if (reverse) reverse->AdoptCapturedData();
  action.DetachAppliedData();
  return reverse;
}

// The whole trip for one action: bytes equal after reverse and after the
// reverse's reverse. The action is consumed. Actions that only move an
// editor or name a step change nothing the file keeps: changesFile false.
inline void ExpectRoundTrip(CPlexarDoc& document, std::unique_ptr<CUndoAction> action, bool changesFile = true) {
  const Bytes before = Snapshot(document);
  std::unique_ptr<CUndoAction> reverse = ApplyWithReverse(document, *action);
  ASSERT_NE(reverse, nullptr) << "code " << action->GetCode() << " failed or has no reverse";
  action.reset();
  const Bytes after = Snapshot(document);
  if (changesFile) EXPECT_NE(before, after) << "code " << reverse->GetCode() << " changed nothing the file keeps";
  std::unique_ptr<CUndoAction> again = ApplyWithReverse(document, *reverse);
  ASSERT_NE(again, nullptr) << "reverse code " << reverse->GetCode() << " failed";
  reverse.reset();
  EXPECT_EQ(Snapshot(document), before) << "undo of code " << again->GetCode();
  std::unique_ptr<CUndoAction> third = ApplyWithReverse(document, *again);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Snapshot(document), after) << "redo by code " << again->GetCode();
}

}  // namespace undotrip
