/*
 * Returns a reference to one static record, so callers' writes persist.
 */
#include "mapstructure/CSortOptions.h"

CSortOptions& GetSortOptions() {
  static CSortOptions options;
  return options;
}
