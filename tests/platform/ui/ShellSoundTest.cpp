// The sound calls: results and safety without an audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/shell/Sound.h"
#include "tests/platform/ui/ShellTestSupport.h"

namespace {

// A RIFF wave image of 20 ms of silence, 8 kHz, 16-bit mono.
std::string SilentWave() {
  // 20 ms at 8000 samples per second is 160 samples, at 2 bytes each 320 bytes.
  const std::uint32_t dataBytes = 320;
  std::string wave;
  auto put32 = [&wave](std::uint32_t v) {
    // RIFF numbers are little-endian; shifting out the low byte first gives that order on any
    // host.
    for (int i = 0; i < 4; ++i) wave += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto put16 = [&wave](std::uint16_t v) {
    wave += static_cast<char>(v & 0xff);
    wave += static_cast<char>(v >> 8);
  };
  wave += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, so the field holds 356 and the whole image is 364 bytes.
  put32(36 + dataBytes);
  wave += "WAVEfmt ";
  put32(16);
  put16(1);         // PCM
  put16(1);         // channels
  put32(8000);      // samples per second
  put32(16000);     // bytes per second
  put16(2);         // block align
  put16(16);        // bits per sample
  wave += "data";
  put32(dataBytes);
  wave.append(dataBytes, '\0');
  return wave;
}

class ShellSound : public ::testing::Test {
 protected:
  void SetUp() override {
    m_wave = m_folder.Path() + "/alarm.wav";
    std::ofstream(m_wave, std::ios::binary) << SilentWave();
  }
  // A null name stops whatever still plays. This runs before the members are destroyed, so a
  // looping sound is stopped before its folder is removed.
  void TearDown() override { sndPlaySound(nullptr, 0); }

  UiTestDriver m_driver;
  ShellTempFolder m_folder;
  std::string m_wave;
};

TEST_F(ShellSound, PlaysFilesAndMemoryImagesWithoutADevice) {
  EXPECT_TRUE(sndPlaySound(m_wave.c_str(), SND_ASYNC | SND_NODEFAULT));
  sndPlaySound(m_wave.c_str(), SND_ASYNC | SND_LOOP);
  m_driver.Pump();
  std::string image = SilentWave();
  EXPECT_TRUE(sndPlaySound(image.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
  // Waiting for a sound ends even when nothing can be heard.
  auto start = std::chrono::steady_clock::now();
  // The clip lasts 20 ms; the five-second bound only has to tell a wait that ends from one that
  // hangs, even on a slow machine.
  EXPECT_TRUE(PlaySound(m_wave.c_str(), nullptr, SND_SYNC | SND_FILENAME | SND_NODEFAULT));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(sndPlaySound(nullptr, 0));
  EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
}

TEST_F(ShellSound, MissingSoundsFallBackToTheBeepUnlessTold) {
  std::string missing = m_folder.Path() + "/missing.wav";
  EXPECT_FALSE(sndPlaySound(missing.c_str(), SND_ASYNC | SND_NODEFAULT));
  // Without SND_NODEFAULT the default sound stands in for the missing file, and that counts as
  // success.
  EXPECT_TRUE(sndPlaySound(missing.c_str(), SND_ASYNC));
  EXPECT_FALSE(sndPlaySound(m_folder.Path().c_str(), SND_SYNC | SND_NODEFAULT));  // a folder

  // The size bytes read 0x7FFFFFFF, but the form type is JUNK, not WAVE, so the image is refused.
  std::string notWave = "RIFF\xff\xff\xff\x7fJUNK";
  EXPECT_FALSE(sndPlaySound(notWave.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
  // Here the form type is right and only the size is absurd. A memory image comes as a bare
  // pointer without a length, so the header's size must not be followed.
  std::string hugeWave = "RIFF\xff\xff\xff\x7fWAVE";
  EXPECT_FALSE(sndPlaySound(hugeWave.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
  // A resource id is never read as memory: without resources it is missing.
  EXPECT_FALSE(PlaySound(reinterpret_cast<LPCSTR>(301), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(PlaySound("SystemAsterisk", nullptr, SND_ALIAS | SND_ASYNC));
}

TEST_F(ShellSound, ResourceSoundsPlayTheirWaveFromTheTablesIntoTheSink) {
  const std::string image = SilentWave();
  // The table entry points into image, so image, waves and tables must all outlive their
  // registration.
  const ResourceWave waves[] = {{301, reinterpret_cast<const BYTE*>(image.data()), image.size()}};
  ResourceTables tables;
  tables.waves = waves;
  tables.waveCount = 1;
  AfxSetResourceTables(&tables);
  std::vector<std::string> played;
  SetSoundSink([&](const std::string& wave, UINT) { played.push_back(wave); });

  EXPECT_TRUE(PlaySound(reinterpret_cast<LPCSTR>(301), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
  // "#301" is the text form of resource id 301 and must find the same wave.
  EXPECT_TRUE(PlaySound("#301", nullptr, SND_RESOURCE | SND_SYNC | SND_NODEFAULT));
  EXPECT_TRUE(sndPlaySound(m_wave.c_str(), SND_ASYNC | SND_NODEFAULT));
  // An id not in the table, no digits at all, a letter among the digits, and a number too large
  // for 32 bits.
  for (const char* missing : {"#302", "#", "#30x1", "#99999999999"})
    EXPECT_FALSE(PlaySound(missing, nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT)) << missing;
  EXPECT_FALSE(PlaySound(reinterpret_cast<LPCSTR>(302), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
  // The three images are the integer id, the "#301" name and the file, which SetUp wrote with the
  // same bytes. The failed lookups add nothing, and no pumping is needed before the sink has them.
  EXPECT_EQ(played, (std::vector<std::string>{image, image, image}));

  // The sink refers to the local played and the tables to local arrays, so both are unregistered
  // before these go out of scope.
  SetSoundSink(nullptr);
  AfxSetResourceTables(nullptr);
}

TEST_F(ShellSound, CallsFromOtherThreadsPlayOnTheUserInterfaceThread) {
  std::string image = SilentWave();
  std::thread worker([&] {
    sndPlaySound(m_wave.c_str(), SND_ASYNC);
    EXPECT_TRUE(sndPlaySound(image.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
    PlaySound(reinterpret_cast<LPCSTR>(301), nullptr, SND_RESOURCE | SND_ASYNC);
  });
  // Joining first means the worker is done with image before this thread overwrites it.
  worker.join();
  // The image may be gone before the user-interface thread plays it.
  image.assign(image.size(), 'x');
  // Work left by the worker runs here, after its image was overwritten. No sink is set, so the
  // test only asks that this completes.
  m_driver.Pump();
  m_driver.Pump();
}

}  // namespace
