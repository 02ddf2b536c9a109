// Fuzz target: a property set over arbitrary bytes, then every section's
// dictionary and every property's string values, as the presentation import
// reads them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/CString.h"
#include "storage/CMemoryStream.h"
#include "storage/CPropertyDictionary.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySectionReader.h"
#include "storage/CPropertySet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  CPropertySetReader reader(new CMemoryStream(copy.data(), static_cast<std::uint32_t>(copy.size()), STG_READ));
  reader.Read();
  for (std::uint32_t s = 0; s < reader.GetSectionCount(); ++s) {
    const CPropertySection* section = reader.GetSection(s);
    CPropertyDictionary dictionary;
    section->ReadDictionary(dictionary);
    dictionary.FindId("_PID_HLINKS");
    CPropertySectionReader value;
    for (std::uint32_t p = 0; p < section->GetPropertyCount(); ++p) {
      if (section->CopyPropertyToStream(section->GetProperty(p)->id, value) == 0) continue;
      std::uint32_t type = 0;
      value.ReadUInt32(type);
      std::uint32_t count = 1;
      if (type & VT_VECTOR) value.ReadUInt32(count);
      // Each successful read moves on by at least 5 bytes, so this ends.
      CString text;
      for (std::uint32_t i = 0; i < count; ++i) {
        if (value.ReadValue(text, (type & 0xFFF) == VT_VARIANT ? 0 : type, true) == 0) break;
      }
      CPropertySectionReader other;
      other.Assign(value);
    }
  }
  reader.FindSection(FMTID_DOCUMENT_SUMMARY_INFORMATION);
  return 0;
}
