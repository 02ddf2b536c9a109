// The document's map-operations controller, as far as the model calls it:
// the auto-numbering pair that undo codes 135 and 136 run. The structure
// subsystem completes the class.
#pragma once

class CMapOperations {
 public:
  virtual ~CMapOperations() = default;
  // Number the topics under every central theme; with record 0 nothing is
  // recorded, otherwise the reverse (136) joins the open step.
  virtual void UpdateAutoNumbering(int record) = 0;
  // Take the numbers off again; with record non-zero 135 is recorded.
  virtual void RenumberTopics(int record) = 0;
};
