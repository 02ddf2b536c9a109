// Benchmark: reading property sets from memory, those a writer makes and
// hostile ones whose list and property tables name one section or one value
// many times; both should cost time linear in the set's size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "storage/CMemoryStream.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySectionReader.h"
#include "storage/CPropertySet.h"

namespace {

using PropertySetBenchBytes = std::vector<std::uint8_t>;

void Put32(PropertySetBenchBytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(PropertySetBenchBytes& out, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>(text[i]));
}

// The header and a section list of the given offsets.
PropertySetBenchBytes Header(const std::vector<std::uint32_t>& offsets) {
  PropertySetBenchBytes out;
  Put32(out, 0x0000FFFE);  // byte order, format
  Put32(out, 0x00020004);  // OS version, platform
  out.insert(out.end(), 16, 0);
  Put32(out, static_cast<std::uint32_t>(offsets.size()));
  for (std::uint32_t offset : offsets) {
    out.insert(out.end(), FMTID_DOCUMENT_SUMMARY_INFORMATION, FMTID_DOCUMENT_SUMMARY_INFORMATION + 16);
    Put32(out, offset);
  }
  return out;
}

// A section whose entries all name one vector of short strings.
PropertySetBenchBytes SectionNamingOneValue(std::uint32_t entries, std::uint32_t valueBytes) {
  PropertySetBenchBytes section;
  const std::uint32_t valueAt = 8 + 8 * entries;
  const std::uint32_t strings = valueBytes / 8;
  Put32(section, valueAt + 8 + 8 * strings);
  Put32(section, entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    Put32(section, i + 2);
    Put32(section, valueAt);
  }
  Put32(section, VT_VECTOR | VT_LPSTR);
  Put32(section, strings);
  for (std::uint32_t i = 0; i < strings; ++i) {
    Put32(section, 4);
    PutText(section, "abc", 4);
  }
  return section;
}

// About `size` bytes: a list that names one section 500 times.
PropertySetBenchBytes NamedManyTimes(std::uint32_t size) {
  const std::uint32_t at = CPropertySet::HEADER_SIZE + 500 * CPropertySet::SECTION_LIST_ENTRY_SIZE;
  PropertySetBenchBytes out = Header(std::vector<std::uint32_t>(500, at));
  const PropertySetBenchBytes section = SectionNamingOneValue(size / 64, size / 2);
  out.insert(out.end(), section.begin(), section.end());
  return out;
}

// About `size` bytes: one section whose entries all name one value.
PropertySetBenchBytes OneValueManyTimes(std::uint32_t size) {
  PropertySetBenchBytes out = Header({CPropertySet::HEADER_SIZE + CPropertySet::SECTION_LIST_ENTRY_SIZE});
  const PropertySetBenchBytes section = SectionNamingOneValue(size / 32, size / 2);
  out.insert(out.end(), section.begin(), section.end());
  return out;
}

// About `size` bytes as a writer lays them out: sections of short strings.
PropertySetBenchBytes Written(std::uint32_t size) {
  const std::uint32_t perSection = 256;
  const std::uint32_t sections = size / (perSection * 24) + 1;
  std::vector<std::uint32_t> offsets;
  std::uint32_t at = CPropertySet::HEADER_SIZE + CPropertySet::SECTION_LIST_ENTRY_SIZE * sections;
  PropertySetBenchBytes body;
  for (std::uint32_t s = 0; s < sections; ++s) {
    offsets.push_back(at + static_cast<std::uint32_t>(body.size()));
    const std::uint32_t valuesAt = 8 + 8 * perSection;
    Put32(body, valuesAt + 16 * perSection);
    Put32(body, perSection);
    for (std::uint32_t i = 0; i < perSection; ++i) {
      Put32(body, i + 2);
      Put32(body, valuesAt + 16 * i);
    }
    for (std::uint32_t i = 0; i < perSection; ++i) {
      Put32(body, VT_LPSTR);
      Put32(body, 8);
      PutText(body, "abcdefg", 8);
    }
  }
  PropertySetBenchBytes out = Header(offsets);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

template <PropertySetBenchBytes (*Make)(std::uint32_t)>
void BM_ReadPropertySet(benchmark::State& state) {
  PropertySetBenchBytes bytes = Make(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    CPropertySetReader reader(new CMemoryStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), STG_READ));
    reader.Read();
    benchmark::DoNotOptimize(reader.GetSectionCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  state.SetComplexityN(static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK_TEMPLATE(BM_ReadPropertySet, Written)->RangeMultiplier(2)->Range(16 << 10, 1 << 20)->Complexity();
BENCHMARK_TEMPLATE(BM_ReadPropertySet, NamedManyTimes)->RangeMultiplier(2)->Range(16 << 10, 1 << 20)->Complexity();
BENCHMARK_TEMPLATE(BM_ReadPropertySet, OneValueManyTimes)->RangeMultiplier(2)->Range(16 << 10, 1 << 20)->Complexity();
