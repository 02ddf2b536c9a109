#include "mapstructure/CMapOperations.h"

// Still to come.
int CMapOperations::SortChildTopics(CMapObject* topic, const CSortOptions& options, BYTE topLevel) { return 1; }
int CMapOperations::CountPriorityGroups(const CMapObjectArray& list, std::vector<int>* codes, int* count3, int* count2,
                                        int* count1, int* count0) {
  return 0;
}
void CMapOperations::SplitInTwoLists(const CMapObjectArray& list, const CSortOptions* options, CMapObjectArray& first,
                                     CMapObjectArray& second) {}
void CMapOperations::SplitInThreeLists(const CMapObjectArray& list, const CSortOptions* options, CMapObjectArray& first,
                                       CMapObjectArray& second, CMapObjectArray& third) {}
