// The script commands of the music channel, the voice channel, the
// engine-wide sound-effect table and the menu functions. Each forwards to
// one operation of its player; a player that does not exist does nothing.
#include "core/bgm_player.h"
#include "core/game_system.h"
#include "core/sound_effects.h"
#include "core/voice_player.h"
#include "script/interpreter.h"

namespace hestrel {

void ScriptInterpreter::RegisterSoundHandlers() {
  Register("SML", &ScriptInterpreter::CmdSML);
  Register("SMP", &ScriptInterpreter::CmdSMP);
  Register("SME", &ScriptInterpreter::CmdSME);
  Register("SMS", &ScriptInterpreter::CmdSMS);
  Register("SMF", &ScriptInterpreter::CmdSMF);
  Register("SMY", &ScriptInterpreter::CmdSMY);
  Register("SMW", &ScriptInterpreter::CmdSMW);
  Register("SVL", &ScriptInterpreter::CmdSVL);
  Register("SVP", &ScriptInterpreter::CmdSVP);
  Register("SVE", &ScriptInterpreter::CmdSVE);
  Register("SVS", &ScriptInterpreter::CmdSVS);
  Register("SVF", &ScriptInterpreter::CmdSVF);
  Register("SVY", &ScriptInterpreter::CmdSVY);
  Register("SVW", &ScriptInterpreter::CmdSVW);
  Register("SEL", &ScriptInterpreter::CmdSEL);
  Register("SEP", &ScriptInterpreter::CmdSEP);
  Register("SEE", &ScriptInterpreter::CmdSEE);
  Register("SES", &ScriptInterpreter::CmdSES);
  Register("SEF", &ScriptInterpreter::CmdSEF);
  Register("MNF", &ScriptInterpreter::CmdMNF);
}

// ---- Music ----

void ScriptInterpreter::CmdSML() {
  if (g_bgm) g_bgm->Open(GetArgString(0));
}
void ScriptInterpreter::CmdSMP() {
  if (g_bgm) g_bgm->Play(false);
}
void ScriptInterpreter::CmdSME() {
  if (g_bgm) g_bgm->Play(true);
}
void ScriptInterpreter::CmdSMS() {
  if (g_bgm) g_bgm->Stop();
}
void ScriptInterpreter::CmdSMF() {
  if (g_bgm) g_bgm->FadeOut(GetArgInt(0));
}
// The waits hold the script through the busy count; the yield lets the
// player's update see the wait before the next line.
void ScriptInterpreter::CmdSMY() {
  if (g_bgm) g_bgm->WaitUntil(GetArgInt(0));
  Yield();
}
void ScriptInterpreter::CmdSMW() {
  if (g_bgm) g_bgm->WaitWhilePlaying(GetArgInt(0));
  Yield();
}

// ---- Voice ----

void ScriptInterpreter::CmdSVL() {
  if (g_voice) g_voice->Open(GetArgString(0));
}
void ScriptInterpreter::CmdSVP() {
  if (g_voice) g_voice->Play(false);
}
void ScriptInterpreter::CmdSVE() {
  if (g_voice) g_voice->Play(true);
}
void ScriptInterpreter::CmdSVS() {
  if (g_voice) g_voice->Stop();
}
void ScriptInterpreter::CmdSVF() {
  if (g_voice) g_voice->FadeOut(GetArgInt(0));
}
void ScriptInterpreter::CmdSVY() {
  if (g_voice) g_voice->WaitUntil(GetArgInt(0));
  Yield();
}
void ScriptInterpreter::CmdSVW() {
  if (g_voice) g_voice->WaitWhilePlaying(GetArgInt(0));
  Yield();
}

// ---- Sound effects ----

void ScriptInterpreter::CmdSEL() {
  if (g_effects) g_effects->Load(GetArgString(0));
}
void ScriptInterpreter::CmdSEP() {
  if (g_effects) g_effects->Play(GetArgInt(0));
}
void ScriptInterpreter::CmdSEE() {
  if (g_effects) g_effects->PlayLoop(GetArgInt(0));
}
void ScriptInterpreter::CmdSES() {
  if (g_effects) g_effects->Stop(GetArgInt(0));
}
void ScriptInterpreter::CmdSEF() {
  if (g_effects) g_effects->FadeOut(GetArgInt(0), GetArgInt(1));
}

// ---- Menu functions ----

// The numbers of the window menu's items, the quit without its question;
// every number yields, so that a pending menu command is carried out before
// the script goes on.
void ScriptInterpreter::CmdMNF() {
  constexpr int32_t kQuit = 13;
  const int32_t number = GetArgInt(0);
  if (number == kQuit) {
    g_system->RequestQuit();
  } else {
    g_system->RunMenuFunction(number);
  }
  Yield();
}

}  // namespace hestrel
