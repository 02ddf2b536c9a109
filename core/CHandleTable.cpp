// Handles that stand for addresses in 32-bit fields, with generations.
#include "core/CHandleTable.h"

namespace {
constexpr std::uint32_t IndexMask = CHandleTable::MaxSlots;
// Generations stay within 11 bits so that a handle stays positive.
constexpr std::uint32_t MaxGeneration = (1u << (31 - CHandleTable::IndexBits)) - 1;
}  // namespace

int CHandleTable::Register(void* target) {
  if (target == nullptr) return 0;
  std::uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    if (m_slots.size() >= MaxSlots) return 0;
    index = static_cast<std::uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  Slot& slot = m_slots[index];
  slot.target = target;
  ++m_live;
  return static_cast<int>((slot.generation << IndexBits) | (index + 1));
}

void* CHandleTable::Resolve(int handle) const {
  if (handle <= 0) return nullptr;
  const auto bits = static_cast<std::uint32_t>(handle);
  const std::uint32_t slotNumber = bits & IndexMask;
  if (slotNumber == 0 || slotNumber > m_slots.size()) return nullptr;
  const Slot& slot = m_slots[slotNumber - 1];
  if ((bits >> IndexBits) != slot.generation) return nullptr;
  return slot.target;
}

void CHandleTable::Release(int handle) {
  if (Resolve(handle) == nullptr) return;
  const std::uint32_t index = (static_cast<std::uint32_t>(handle) & IndexMask) - 1;
  Slot& slot = m_slots[index];
  slot.target = nullptr;
  --m_live;
  // A slot whose generations are used up is retired rather than wrapped,
  // so that no old handle can ever resolve again.
  if (slot.generation == MaxGeneration) return;
  ++slot.generation;
  m_free.push_back(index);
}

CHandleTable& CellHandleTable() {
  // Never destroyed: cells and objects of static lifetime may end their
  // handles after every other static is gone.
  static auto* table = new CHandleTable;
  return *table;
}

CHandleTable& ObjectHandleTable() {
  // Never destroyed: cells and objects of static lifetime may end their
  // handles after every other static is gone.
  static auto* table = new CHandleTable;
  return *table;
}
