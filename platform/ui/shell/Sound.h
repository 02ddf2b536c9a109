// The multimedia sound calls (sndPlaySound, PlaySound), played through the toolkit on the user-interface thread.
#pragma once

#include <functional>
#include <string>

#include "platform/base/WinTypes.h"

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;
constexpr UINT SND_LOOP = 0x0008;
constexpr UINT SND_NOSTOP = 0x0010;
constexpr UINT SND_PURGE = 0x0040;
constexpr UINT SND_NOWAIT = 0x00002000;
constexpr UINT SND_ALIAS = 0x00010000;
constexpr UINT SND_FILENAME = 0x00020000;
constexpr UINT SND_RESOURCE = 0x00040004;

// Plays a wave file (a stored or native path), or with SND_MEMORY a RIFF
// wave image in memory (at most 16 MiB, size taken from its header). One
// sound plays at a time: a new one stops the last unless SND_NOSTOP, which
// then fails. SND_LOOP repeats until the next call (with SND_ASYNC only); a
// null sound stops what plays. A sound that cannot be found or played gives
// the default beep instead, or FALSE with SND_NODEFAULT. SND_SYNC waits
// until the sound ends. Aliases are the system's sounds: the default beep.
// Without an audio device nothing is heard and the calls still return.
// From another thread the sound is handed to the user-interface thread and
// the call returns at once.
BOOL sndPlaySound(LPCSTR sound, UINT flags);
// As sndPlaySound; with SND_RESOURCE the sound is the program's WAVE
// resource named by an integer id (MAKEINTRESOURCE) or "#id", and the module
// is not looked at, the program having one set of resources.
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);

// Tests: while a sink is set, every sound that would start goes to it as the
// RIFF wave bytes and the flags it was played with, in place of the device;
// the call then succeeds. An empty sink gives the device back.
using SoundSink = std::function<void(const std::string& wave, UINT flags)>;
void SetSoundSink(SoundSink sink);
// MessageBeep is with the system metrics, in platform/ui/SystemMetrics.h.
