// The saved grid and option state of one map view, read with a document and
// kept until the document's first map view takes it over.
#pragma once

struct CPendingViewState {
  // The packed print settings and the stored (negated) margin as read.
  double printSettings = 0.0;
  double margin = 0.0;
  double gridValues[4] = {0.0, 0.0, 0.0, 0.0};
  int gridOptions[4] = {1, 1, 1, 0};
  // Eight flags of the view, then six of its page context.
  int flags[14] = {1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1};
};
