// CDataFormatList: the formats a data object offers, each an owned copy.
#pragma once

#include <cstdint>

#include "storage/CBlockList.h"
#include "storage/CDataFormat.h"

class CDataFormatList : private CBlockList {
public:
  CDataFormatList() = default;
  CDataFormatList(const CDataFormatList& other);
  CDataFormatList& operator=(const CDataFormatList& other);
  ~CDataFormatList() override;

  // Inserts a copy at the position (appending at or past the end) and
  // returns the copy.
  CDataFormat* Insert(const CDataFormat& format, std::uint32_t position = NPOS);
  bool Contains(const CDataFormat& format) const;
  // The first element that the request matches.
  CDataFormat* Find(const CDataFormat& request) const;
  CDataFormat* FindFormat(std::uint32_t format) const;
  void Remove(const CDataFormat& request);
  void RemoveAt(std::uint32_t index);
  void Clear();

  std::uint32_t GetCount() const { return Count(); }
  CDataFormat* GetAt(std::uint32_t index) const { return static_cast<CDataFormat*>(GetObject(index)); }

  using CBlockList::NPOS;
};
