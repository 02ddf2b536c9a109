// CCompoundIo: the I/O manager of one compound file: header, system streams, loading, laying out and committing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/CString.h"
#include "storage/CCompoundHeader.h"
#include "storage/CPageCache.h"

class CDataStream;
class CDirectoryStream;
class CFatStream;

// What a failed consistency check reports.
struct CCompoundCheckReport {
  CString fileName;
  int code = 0;
};

// The process-wide receiver of failed consistency checks.
struct CErrorCallbackLink {
  void* user = nullptr;
  void (*report)(void* user, const CCompoundCheckReport& report) = nullptr;
};

// Validation codes: memory and disk consistent, only the disk, only memory,
// neither.
enum : int { COMPOUND_VALID = 0, COMPOUND_MEMORY_BAD = 5, COMPOUND_DISK_BAD = 6, COMPOUND_BOTH_BAD = 7 };

class CCompoundIo : public CPageCache {
public:
  // The deepest nesting of storages a file may have; deeper trees are
  // refused as damaged.
  static constexpr int kMaxDepth = 256;

  CCompoundIo();
  ~CCompoundIo() override;

  // Reads the header and the directory. False without an error code when
  // the header is not a compound-file header.
  bool Load();
  // Lays out a new file in an empty stream and commits it.
  bool InitialiseNew();
  bool SetUpStreams();
  bool CommitAll();
  // COMPOUND_VALID or one of the codes above; a failure is reported once.
  int Validate();

  std::uint16_t GetSmallPageSize() const;
  std::uint32_t GetThreshold() const { return m_header.GetThreshold(); }
  CCompoundHeader& GetHeader() { return m_header; }
  CFatStream* GetFatStream() const { return m_fat.get(); }
  CDirectoryStream* GetDirectory() const { return m_directory.get(); }
  CDataStream* GetSmallTable() const { return m_smallTable.get(); }
  CDataStream* GetSmallData() const { return m_smallData.get(); }
  bool HasReported() const { return m_reported; }

  static void SetErrorCallback(const CErrorCallbackLink& link);
  static void ClearErrorCallback();

private:
  void DeleteStreams();

  bool m_reported = false;
  CCompoundHeader m_header;
  std::unique_ptr<CFatStream> m_fat;
  std::unique_ptr<CDirectoryStream> m_directory;
  std::unique_ptr<CDataStream> m_smallTable;
  std::unique_ptr<CDataStream> m_smallData;
};
