// The height a topic's box spans on the page, for walks that only stack
// topics above each other.
#pragma once

class CMapObject;

// Of an intact topic (IsIntactTopic), the top and bottom that
// GetBranchGeometry gives its box; the place of the branch end, which only
// widens the box sideways, is not worked out. A topic whose text figure and
// body are missing leaves both as they are.
void TopicBoxSpan(CMapObject& topic, double& top, double& bottom);
