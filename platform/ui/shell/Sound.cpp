// Sounds through Qt Multimedia where it is built in, else the toolkit's beep.
#include "platform/ui/shell/Sound.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"

#ifdef TESSIVO_HAVE_QT_MULTIMEDIA
#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#endif

namespace {

constexpr std::uint32_t kMaxWaveBytes = 16u * 1024u * 1024u;

SoundSink& Sink() {
  static SoundSink sink;
  return sink;
}

// The bytes of the file the player would read.
std::string FileBytes(const std::string& path) {
  QFile file(QString::fromUtf8(path.c_str()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.read(kMaxWaveBytes);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void Beep() {
  if (QCoreApplication::instance() && qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

std::uint32_t ReadLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The playing time a wave file's header announces, in milliseconds; -1 when
// the header does not say.
qint64 WaveDurationMs(const std::string& path) {
  QFile file(QString::fromUtf8(path.c_str()));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  QByteArray head = file.read(64 * 1024);
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
  qint64 size = head.size();
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return -1;
  std::uint32_t byteRate = 0;
  for (qint64 pos = 12; pos + 8 <= size;) {
    std::uint32_t chunk = ReadLe32(bytes + pos + 4);
    if (std::memcmp(bytes + pos, "fmt ", 4) == 0 && chunk >= 16 && pos + 8 + 12 <= size)
      byteRate = ReadLe32(bytes + pos + 8 + 8);
    if (std::memcmp(bytes + pos, "data", 4) == 0)
      return byteRate == 0 ? -1 : static_cast<qint64>(chunk) * 1000 / byteRate;
    pos += 8 + static_cast<qint64>(chunk) + (chunk & 1);
  }
  return -1;
}

#ifdef TESSIVO_HAVE_QT_MULTIMEDIA
// SND_SYNC never waits longer than this, whatever the file claims.
constexpr int kMaxSyncWaitMs = 60000;
// How long a sound whose length cannot be read may keep SND_SYNC waiting.
constexpr int kUnknownLengthWaitMs = 10000;

bool HasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

// The effect is a child of the application, so it never outlives it.
struct Player {
  QPointer<QSoundEffect> effect;
  std::unique_ptr<QTemporaryFile> memoryCopy;

  bool IsPlaying() const { return effect && effect->isPlaying(); }
  void Stop() {
    if (effect) {
      effect->stop();
      delete effect.data();
    }
    memoryCopy.reset();
  }
};

Player& CurrentPlayer() {
  static Player player;
  return player;
}
#endif

// A RIFF wave image's total size, or 0 when it is not one.
std::uint32_t WaveImageSize(const unsigned char* image) {
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return 0;
  std::uint32_t riff = ReadLe32(image + 4);
  if (riff < 4 || riff > kMaxWaveBytes - 8) return 0;
  return riff + 8;
}

bool IsPlaying() {
#ifdef TESSIVO_HAVE_QT_MULTIMEDIA
  return CurrentPlayer().IsPlaying();
#else
  return false;
#endif
}

void StopSound() {
#ifdef TESSIVO_HAVE_QT_MULTIMEDIA
  CurrentPlayer().Stop();
#endif
}

// Starts the sound; false when it cannot be played.
bool StartSound(const std::string& nativePath, std::unique_ptr<QTemporaryFile> memoryCopy, bool loop, bool wait) {
#ifdef TESSIVO_HAVE_QT_MULTIMEDIA
  Player& player = CurrentPlayer();
  player.Stop();
  // Nothing can be heard; the sound counts as played.
  if (!QCoreApplication::instance() || !HasAudioOutput()) return WaveDurationMs(nativePath) >= 0;
  qint64 waitMs = wait ? WaveDurationMs(nativePath) : 0;
  waitMs = waitMs < 0 ? kUnknownLengthWaitMs : std::min<qint64>(waitMs + 1000, kMaxSyncWaitMs);
  player.memoryCopy = std::move(memoryCopy);
  player.effect = new QSoundEffect(QCoreApplication::instance());
  QPointer<QSoundEffect> effect = player.effect;
  effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(nativePath.c_str())));
  effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
  effect->play();
  if (!wait) return effect->status() != QSoundEffect::Error;
  QElapsedTimer timer;
  timer.start();
  // The effect loads and plays through the event loop, where another sound
  // may replace it.
  while (effect && timer.elapsed() < waitMs) {
    if (effect->status() == QSoundEffect::Error) break;
    if (effect->status() == QSoundEffect::Ready && !effect->isPlaying()) break;
    QEventLoop slice;
    QTimer::singleShot(20, &slice, &QEventLoop::quit);
    slice.exec();
  }
  if (!effect) return true;
  bool played = effect->status() != QSoundEffect::Error;
  player.Stop();
  return played;
#else
  if (WaveDurationMs(nativePath) < 0) return false;
  Beep();
  return true;
#endif
}

BOOL PlayOnUiThread(const std::string& nativePath, std::unique_ptr<QTemporaryFile> memoryCopy, UINT flags) {
  if ((flags & SND_NOSTOP) && IsPlaying()) return FALSE;
  bool async = (flags & SND_ASYNC) != 0;
  bool loop = async && (flags & SND_LOOP);
  if (Sink() && !nativePath.empty()) {
    const std::string bytes = FileBytes(nativePath);
    if (WaveDurationMs(nativePath) >= 0) {
      StopSound();
      Sink()(bytes, flags);
      return TRUE;
    }
  }
  if (!nativePath.empty() && StartSound(nativePath, std::move(memoryCopy), loop, !async)) return TRUE;
  StopSound();
  if (flags & SND_NODEFAULT) return FALSE;
  Beep();
  return TRUE;
}

// Resolves the sound to a file that the player can read: the path of an
// existing file, or a temporary copy of a memory image. Empty when there is
// no such sound.
std::string ResolveSound(LPCSTR sound, UINT flags, std::unique_ptr<QTemporaryFile>& memoryCopy) {
  if (flags & SND_MEMORY) {
    const auto* image = reinterpret_cast<const unsigned char*>(sound);
    std::uint32_t size = WaveImageSize(image);
    if (size == 0) return {};
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/sound-XXXXXX.wav"));
    if (!file->open() || file->write(reinterpret_cast<const char*>(image), size) != static_cast<qint64>(size))
      return {};
    file->flush();
    std::string path = file->fileName().toStdString();
    memoryCopy = std::move(file);
    return path;
  }
  if ((flags & SND_ALIAS) && !(flags & SND_FILENAME)) return {};
  std::string path = PathToNative(sound);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

BOOL Play(LPCSTR sound, UINT flags) {
  if (!sound || (flags & SND_PURGE)) {
    StopSound();
    return TRUE;
  }
  std::unique_ptr<QTemporaryFile> memoryCopy;
  std::string path = ResolveSound(sound, flags, memoryCopy);
  // A system sound's alias is not a missing file: it has its sound.
  if (path.empty() && (flags & SND_ALIAS) && !(flags & SND_MEMORY)) {
    StopSound();
    Beep();
    return TRUE;
  }
  return PlayOnUiThread(path, std::move(memoryCopy), flags);
}

// The WAVE resource an integer id or "#id" names; nullptr when none does.
const ResourceWave* FindWave(LPCSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value <= 0xFFFF) return AfxFindResourceWave(static_cast<UINT>(value));
  if (name[0] != '#' || name[1] == '\0') return nullptr;
  UINT id = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || id > 0xFFFF) return nullptr;
    id = id * 10 + static_cast<UINT>(*p - '0');
  }
  return id <= 0xFFFF ? AfxFindResourceWave(id) : nullptr;
}

}  // namespace

void SetSoundSink(SoundSink sink) { Sink() = std::move(sink); }

BOOL sndPlaySound(LPCSTR sound, UINT flags) {
  // A resource sound is the compiled-in wave image, which stays in memory
  // for the life of the program.
  if (sound && (flags & SND_RESOURCE) == SND_RESOURCE && !(flags & SND_PURGE)) {
    const ResourceWave* wave = FindWave(sound);
    if (!wave && (flags & SND_NODEFAULT)) return FALSE;
    // A missing one goes on as a missing file, to the default beep.
    sound = wave ? reinterpret_cast<LPCSTR>(wave->bytes) : "";
    flags = (flags & ~SND_RESOURCE) | (wave ? SND_MEMORY : 0);
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return Play(sound, flags);
  // The player lives on the user-interface thread; a memory image may be
  // gone once we return, so copy it now.
  std::string name;
  if (sound && (flags & SND_MEMORY)) {
    const auto* image = reinterpret_cast<const unsigned char*>(sound);
    std::uint32_t size = WaveImageSize(image);
    if (size == 0) return (flags & SND_NODEFAULT) ? FALSE : TRUE;
    name.assign(sound, size);
  } else if (sound) {
    name = sound;
  }
  bool isNull = sound == nullptr;
  QMetaObject::invokeMethod(
      app,
      [name, isNull, flags] { Play(isNull ? nullptr : name.c_str(), (flags | SND_ASYNC) & ~SND_NOSTOP); },
      Qt::QueuedConnection);
  return TRUE;
}

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags) { return sndPlaySound(sound, flags); }
