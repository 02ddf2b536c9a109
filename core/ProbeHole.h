// Erasing from and emptying a table that probes slot after slot.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Closes the hole an erase left at slot hole: the entries probed past it
// move back into it, so that no marker is left for later lookups to pass
// over. used(slot) tells a held slot, homeOf(slot) the slot its entry's key
// hashes to. Answers the slot left empty, which the caller clears.
template <class Slot, class Used, class HomeOf>
std::size_t CloseProbeHole(std::vector<Slot>& slots, std::size_t hole, Used used, HomeOf homeOf) {
  const std::size_t room = slots.size();
  const auto next = [room](std::size_t i) { return i + 1 == room ? 0 : i + 1; };
  for (std::size_t j = next(hole); used(slots[j]); j = next(j)) {
    const std::size_t home = homeOf(slots[j]);
    // The entry at j stays when its home lies cyclically in (hole, j].
    const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (stays) continue;
    slots[hole] = std::move(slots[j]);
    hole = j;
  }
  return hole;
}

// Empties every slot: a large table gives its room back, a small one keeps
// it for the next entries.
template <class Slot>
void ClearProbeSlots(std::vector<Slot>& slots) {
  if (slots.size() > 1024) {
    std::vector<Slot>().swap(slots);
  } else {
    for (Slot& slot : slots) slot = Slot{};
  }
}
