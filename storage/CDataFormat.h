// CDataFormat: what exchanged data are: their clipboard format,
// target device, aspect and the transfer media they may travel in.
#pragma once

#include <cstdint>

// A target-device description a format may be bound to. Formats own theirs
// and copy them by cloning.
class CDataTargetDevice {
public:
  virtual ~CDataTargetDevice() = default;
  virtual CDataTargetDevice* Clone() const = 0;
  virtual bool IsEqual(const CDataTargetDevice& other) const = 0;
};

// Transfer media, as a bit set.
enum : std::uint16_t {
  DATA_MEDIUM_MEMORY = 0x01,
  DATA_MEDIUM_FILE = 0x02,
  DATA_MEDIUM_STREAM = 0x04,
  DATA_MEDIUM_STORAGE = 0x08,
  DATA_MEDIUM_GDI = 0x10,
  DATA_MEDIUM_METAFILE = 0x20,
  DATA_MEDIUM_ALL = 0x3F,
};

constexpr std::uint16_t DATA_ASPECT_CONTENT = 1;

class CDataFormat {
public:
  CDataFormat() = default;
  CDataFormat(std::uint32_t format, std::uint16_t media) : m_format(format), m_aspect(DATA_ASPECT_CONTENT), m_media(media) {}
  CDataFormat(const CDataFormat& other);
  CDataFormat& operator=(const CDataFormat& other);
  virtual ~CDataFormat();

  std::uint32_t GetFormat() const { return m_format; }
  void SetFormat(std::uint32_t format) { m_format = format; }
  std::uint16_t GetAspect() const { return m_aspect; }
  void SetAspect(std::uint16_t aspect) { m_aspect = aspect; }
  std::uint16_t GetMedia() const { return m_media; }
  void SetMedia(std::uint16_t media) { m_media = media; }
  const CDataTargetDevice* GetTargetDevice() const { return m_target; }
  // Keeps a clone of the device, or none for null.
  void SetTargetDevice(const CDataTargetDevice* device);

  bool operator==(const CDataFormat& other) const;
  bool operator!=(const CDataFormat& other) const { return !(*this == other); }
  // Whether this format satisfies the request; a request for format 0 is
  // satisfied by any.
  bool Matches(const CDataFormat& request) const;

private:
  static bool SameTarget(const CDataTargetDevice* a, const CDataTargetDevice* b);

  std::uint32_t m_format = 0;
  CDataTargetDevice* m_target = nullptr;
  std::uint16_t m_aspect = 0;
  std::uint16_t m_media = DATA_MEDIUM_ALL;
};
