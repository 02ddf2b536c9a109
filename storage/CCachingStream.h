// CCachingStream: a binary stream that keeps its data in memory while they
// are small and moves them into a file once they pass a threshold.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/CString.h"
#include "storage/CBinaryStream.h"

class CMemoryStream;
class CTemporaryFile;

class CCachingStream : public CBinaryStream {
public:
  static constexpr std::uint32_t DEFAULT_THRESHOLD = 20480;

  // Called once, at the first switch of a stream without a file name; it may
  // hand over the stream that takes the data through SetFileStream.
  using SwitchCallback = void (*)(void* data, CCachingStream* stream);

  // Without a file name: a switch goes to a temporary file, removed with the
  // stream. The memory block starts at the threshold's size.
  explicit CCachingStream(std::uint32_t threshold = 0);
  // A switch goes to the named file, which is kept. An initial size of 0
  // means 4096 and is never above the threshold.
  CCachingStream(const CString& fileName, std::uint32_t initialSize, std::uint32_t threshold);
  ~CCachingStream() override;

  // The data while they are in memory, null once they are in the file.
  const void* GetData();
  std::uint32_t GetSize();

  bool IsInFile() const { return m_fileStream != nullptr && m_current == m_fileStream; }
  std::uint32_t GetThreshold() const { return m_threshold; }
  const CString& GetFileName() const { return m_fileName; }
  // The memory stream while the data are in memory, else null.
  CMemoryStream* GetMemoryStream() const;

  void SetSwitchCallback(SwitchCallback callback, void* data);
  SwitchCallback* GetSwitchCallbackField() { return &m_callback; }
  // For a switch callback: the stream that receives the data; the caching
  // stream owns it from then on.
  void SetFileStream(CBinaryStream* stream) { m_fileStream = stream; }

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override;
  void SetDeviceSize(std::uint32_t size) override;

private:
  void SwitchToFile();
  void TakeError();

  CString m_fileName;
  std::uint32_t m_threshold;
  std::uint32_t m_keepFile = 0;
  CBinaryStream* m_fileStream = nullptr;
  CBinaryStream* m_current = nullptr;
  CMemoryStream* m_memory = nullptr;
  std::unique_ptr<CTemporaryFile> m_tempFile;
  SwitchCallback m_callback = nullptr;
  void* m_callbackData = nullptr;
  // Set when a switch could not be carried out; the data then stay in memory.
  bool m_switchFailed = false;
};
