// The script commands of the music channel, the voice channel, the
// engine-wide sound-effect table and the menu functions. Each forwards to
// one operation of its player; a player that does not exist does nothing.
// The group's table of command rows closes the file.
#include "core/bgm_player.h"
#include "core/game_system.h"
#include "core/sound_effects.h"
#include "core/voice_player.h"
#include "script/command_groups.h"
#include "script/interpreter.h"

namespace hestrel {

namespace {

// ---- Music and voice ----

// The music and the voice channel take the same commands, SM* on the music
// player and SV* on the voice player: each handler is written once, for the
// engine pointer of its channel.

template <auto& channel>
void Open(ScriptInterpreter& s) {
  if (channel) channel->Open(s.GetArgString(0));
}
template <auto& channel, bool looped>
void Play(ScriptInterpreter&) {
  if (channel) channel->Play(looped);
}
template <auto& channel>
void Stop(ScriptInterpreter&) {
  if (channel) channel->Stop();
}
template <auto& channel>
void FadeOut(ScriptInterpreter& s) {
  if (channel) channel->FadeOut(s.GetArgInt(0));
}
// The waits hold the script through the busy count; the yield lets the
// player's update see the wait before the next line.
template <auto& channel>
void WaitUntil(ScriptInterpreter& s) {
  if (channel) channel->WaitUntil(s.GetArgInt(0));
  s.Yield();
}
template <auto& channel>
void WaitWhilePlaying(ScriptInterpreter& s) {
  if (channel) channel->WaitWhilePlaying(s.GetArgInt(0));
  s.Yield();
}

// ---- Sound effects ----

void CmdSEL(ScriptInterpreter& s) {
  if (g_effects) g_effects->Load(s.GetArgString(0));
}
void CmdSEP(ScriptInterpreter& s) {
  if (g_effects) g_effects->Play(s.GetArgInt(0));
}
void CmdSEE(ScriptInterpreter& s) {
  if (g_effects) g_effects->PlayLoop(s.GetArgInt(0));
}
void CmdSES(ScriptInterpreter& s) {
  if (g_effects) g_effects->Stop(s.GetArgInt(0));
}
void CmdSEF(ScriptInterpreter& s) {
  if (g_effects) g_effects->FadeOut(s.GetArgInt(0), s.GetArgInt(1));
}

// ---- Menu functions ----

// The numbers of the window menu's items, the quit without its question;
// every number yields, so that a pending menu command is carried out before
// the script goes on.
void CmdMNF(ScriptInterpreter& s) {
  constexpr int32_t kQuit = 13;
  const int32_t number = s.GetArgInt(0);
  if (number == kQuit) {
    g_system->RequestQuit();
  } else {
    g_system->RunMenuFunction(number);
  }
  s.Yield();
}

constexpr CommandRow kSoundCommands[] = {
    {"SML", Open<g_bgm>},
    {"SMP", Play<g_bgm, false>},
    {"SME", Play<g_bgm, true>},
    {"SMS", Stop<g_bgm>},
    {"SMF", FadeOut<g_bgm>},
    {"SMY", WaitUntil<g_bgm>},
    {"SMW", WaitWhilePlaying<g_bgm>},
    {"SVL", Open<g_voice>},
    {"SVP", Play<g_voice, false>},
    {"SVE", Play<g_voice, true>},
    {"SVS", Stop<g_voice>},
    {"SVF", FadeOut<g_voice>},
    {"SVY", WaitUntil<g_voice>},
    {"SVW", WaitWhilePlaying<g_voice>},
    {"SEL", CmdSEL},
    {"SEP", CmdSEP},
    {"SEE", CmdSEE},
    {"SES", CmdSES},
    {"SEF", CmdSEF},
    {"MNF", CmdMNF},
};

}  // namespace

std::span<const CommandRow> SoundCommands() { return kSoundCommands; }

}  // namespace hestrel
