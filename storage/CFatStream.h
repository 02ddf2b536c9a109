// CFatStream: the big allocation table as a stream, its pages listed by the header and the extension pages.
#pragma once

#include <cstdint>

#include "storage/CPageStream.h"

class CFatStream : public CPageStream {
public:
  // The table's pages are addressed with 16-bit signed indexes.
  static constexpr std::uint32_t kMaxTablePages = 32767;

  explicit CFatStream(CCompoundIo* io);

  bool Position(std::uint32_t offset) override;
  bool SetSize(std::uint32_t bytes) override;

  // The page number of table page k. With make, missing extension pages are
  // created; counter, when given, counts them so that the caller marks them.
  std::int32_t GetTablePage(std::uint32_t k, bool make, std::uint32_t* counter);
  bool SetTablePage(std::uint32_t k, std::int32_t page);

private:
  // The extension page that lists table page k (k at least 109), or null.
  CCachePage* FindExtensionPage(std::uint32_t k);
  std::uint32_t EntriesPerExtension() const { return m_pageSize / 4u - 1u; }
};
