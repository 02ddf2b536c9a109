// COleInfoStream: the "\1Ole" object-information stream of a storage: its flags.
#pragma once

#include <cstdint>

#include "storage/CStorageStreamAdapter.h"

class COleInfoStream : public CStorageStreamAdapter {
public:
  static const char kStreamName[];

  COleInfoStream(CStorageInterface& storage, bool write);

  bool Load();
  bool Store();

  std::uint32_t GetFlags() const { return m_flags; }
  void SetFlags(std::uint32_t flags) { m_flags = flags; }

private:
  std::uint32_t m_flags = 0;
};
