// The standard MIDI file parser and the MIDI device's timeline, silent and
// through FluidSynth.
#include "platform/audio/midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "platform/audio/audio_rig.h"

namespace hestrel::platform {
namespace {

using audio_test::AudioRig;
using audio_test::Bytes;
using audio_test::OneNoteSmf;
using audio_test::Smf;

struct Ev {
  uint64_t us;
  uint8_t status, d1, d2;
  bool operator==(const Ev&) const = default;
};

std::vector<Ev> Events(const SmfSequence& s) {
  std::vector<Ev> out;
  for (const MidiEvent& e : s.Events()) out.push_back({e.us, e.status, e.data1, e.data2});
  return out;
}

// Format 0: two notes under running status, a tempo change half-way.
Bytes RunningStatusSmf() {
  return Smf(0, 480,
             {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us a quarter
               0x00, 0x90, 0x3C, 0x64,                    // note on
               0x00, 0x3E, 0x64,                          // running status
               0x83, 0x60, 0x3C, 0x00,                    // 480 ticks on: note off as velocity 0
               0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // 250000 us a quarter from here
               0x83, 0x60, 0x80, 0x3E, 0x00,              // 480 ticks later, at the new tempo
               0x00, 0xFF, 0x2F, 0x00}});
}

TEST(SmfSequence, RunningStatusAndATempoChange) {
  SmfSequence s;
  ASSERT_TRUE(s.Parse(RunningStatusSmf().data(), RunningStatusSmf().size()));
  EXPECT_EQ(s.Format(), 0);
  EXPECT_EQ(Events(s), (std::vector<Ev>{{0, 0x90, 0x3C, 0x64},
                                        {0, 0x90, 0x3E, 0x64},
                                        {500000, 0x90, 0x3C, 0x00},
                                        {750000, 0x80, 0x3E, 0x00}}));
  EXPECT_EQ(s.LengthUs(), 750000u);
}

TEST(SmfSequence, FormatOneTempoTrackSysexAndTrackEnds) {
  const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1 s a quarter
                       0x00, 0xFF, 0x2F, 0x00};
  const Bytes notes = {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // GM on
                       0x00, 0xC1, 0x05,                                // program
                       0x00, 0x91, 0x40, 0x50, 0x87, 0x40, 0x81, 0x40, 0x00,  // 960 ticks
                       0x83, 0x60, 0xFF, 0x2F, 0x00};  // the track ends 480 ticks later
  SmfSequence s;
  const Bytes file = Smf(1, 480, {tempo, notes});
  ASSERT_TRUE(s.Parse(file.data(), file.size()));
  EXPECT_EQ(s.TrackCount(), 2);
  EXPECT_EQ(Events(s), (std::vector<Ev>{{0, 0xF0, 0, 0},
                                        {0, 0xC1, 0x05, 0},
                                        {0, 0x91, 0x40, 0x50},
                                        {2000000, 0x81, 0x40, 0x00}}));
  const MidiEvent& sysex = s.Events()[0];
  EXPECT_EQ(Bytes(s.SysexData().begin() + sysex.sysexOffset,
                  s.SysexData().begin() + sysex.sysexOffset + sysex.sysexSize),
            (Bytes{0x7E, 0x7F, 0x09, 0x01}));
  EXPECT_EQ(s.LengthUs(), 3000000u);
}

TEST(SmfSequence, SmpteDivisionAndTheRiffWrapper) {
  // 25 frames a second, 40 ticks a frame: 1000 ticks a second, whatever the tempo.
  const Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x01, 0x00, 0x00, 0x00, 0x90, 0x30, 0x40,
                       0x8B, 0x5C, 0x80, 0x30, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes smf = Smf(0, uint16_t(0xE728), {track});
  SmfSequence s;
  ASSERT_TRUE(s.Parse(smf.data(), smf.size()));
  EXPECT_EQ(Events(s).back(), (Ev{1500000, 0x80, 0x30, 0x00}));

  Bytes rmid = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
  audio_test::Put32(rmid, uint32_t(smf.size()));
  rmid.insert(rmid.end(), smf.begin(), smf.end());
  SmfSequence r;
  ASSERT_TRUE(r.Parse(rmid.data(), rmid.size()));
  EXPECT_EQ(Events(r), Events(s));
  EXPECT_EQ(r.LengthUs(), 1500000u);
}

TEST(SmfSequence, RefusesWhatIsNotAPlayableFile) {
  const Bytes note = {0x00, 0x90, 0x30, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  Bytes noTracks = Smf(0, 480, {});
  Bytes format2 = Smf(2, 480, {note});
  Bytes noDivision = Smf(0, 0, {note});
  Bytes shortHeader = Smf(0, 480, {note});
  shortHeader[7] = 4;  // header length 4
  for (const Bytes& b : {noTracks, format2, noDivision, shortHeader, Bytes{'M', 'T', 'h', 'd'}}) {
    SmfSequence s;
    EXPECT_FALSE(s.Parse(b.data(), b.size()));
  }
  // A damaged track ends where the damage starts.
  const Bytes damaged = Smf(0, 480, {{0x00, 0x90, 0x30, 0x40, 0x10, 0xF3, 0x01, 0x20, 0x80, 0x30, 0x00}});
  SmfSequence s;
  ASSERT_TRUE(s.Parse(damaged.data(), damaged.size()));
  EXPECT_EQ(s.Events().size(), 1u);
}

TEST(SmfSequence, TruncatedAndCorruptedFilesParseSafely) {
  uint32_t seed = 99;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (const Bytes& good : {RunningStatusSmf(), OneNoteSmf(2000)}) {
    for (size_t cut = 0; cut <= good.size(); ++cut) {
      SmfSequence s;
      s.Parse(good.data(), cut);
    }
    for (int k = 0; k < 500; ++k) {
      Bytes b = good;
      for (int j = 0; j < 1 + k % 4; ++j) b[rnd() % b.size()] = uint8_t(rnd());
      SmfSequence s;
      if (s.Parse(b.data(), b.size())) {
        for (const MidiEvent& e : s.Events()) {
          ASSERT_LE(e.us, s.LengthUs());
          ASSERT_LE(uint64_t(e.sysexOffset) + e.sysexSize, s.SysexData().size());
        }
      }
    }
  }
}

TEST(CMIDIOutput, TheTimelineEndsAndLoopsAtTheFilesLength) {
  AudioRig r;
  r.Write("bgm/song.mid", OneNoteSmf(480));  // 500 ms
  CMIDIOutput m;
  ASSERT_EQ(m.Open("bgm\\song.mid"), 0);
  EXPECT_EQ(m.GetLength(), 500);
  ASSERT_EQ(m.Play(), 0);
  r.clock.Advance(499);
  EXPECT_TRUE(m.IsPlay());
  EXPECT_EQ(m.GetCurrentPos(), 499);
  r.clock.Advance(2);
  EXPECT_FALSE(m.IsPlay());
  EXPECT_EQ(m.GetCurrentPos(), 0);

  m.SetLoopMode(true);
  ASSERT_EQ(m.Play(), 0);
  r.clock.Advance(1200);
  EXPECT_TRUE(m.IsPlay());
  EXPECT_EQ(m.GetCurrentPos(), 200);
  m.Play();  // playing: from the beginning again
  EXPECT_EQ(m.GetCurrentPos(), 0);
  EXPECT_EQ(m.Stop(), 0);
  EXPECT_FALSE(m.IsPlay());
  EXPECT_EQ(m.GetCurrentPos(), 0);
  EXPECT_NE(m.Open("bgm\\missing.mid"), 0);
  EXPECT_NE(m.Play(), 0);
}

// Waits (in real time) until the mixer's synthesizer is made or known to be
// missing; gives whether there is one.
bool WaitForSynth(AudioMixer& mixer) {
  const auto start = std::chrono::steady_clock::now();
  while (mixer.SynthLoading() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return mixer.Synth() != nullptr;
}

TEST(CMIDIOutput, FluidSynthSoundsOnTheSynthesizerLine) {
  AudioRig r;
  r.Write("song.mid", OneNoteSmf(960));  // one second
  r.audio.Mixer()->SetSynthEnabled(true);
  CMIDIOutput m;
  ASSERT_EQ(m.Open("song.mid"), 0);
  if (!WaitForSynth(*r.audio.Mixer())) GTEST_SKIP() << "no General MIDI sound font installed";
  r.audio.SetCapture(true);
  m.Play();
  r.clock.Advance(400);
  EXPECT_GT(r.audio.Peak(50, 400), 0.01f);
  // The same with the synthesizer line muted: silence, while the wave line
  // is untouched.
  MixerLine line;
  r.audio.Mixer()->GetLine(kLineSynth, line);
  line.mute = true;
  r.audio.Mixer()->SetLine(kLineSynth, line);
  r.clock.Advance(100);
  EXPECT_EQ(r.audio.Peak(424, 500), 0.0f);
  line.mute = false;
  r.audio.Mixer()->SetLine(kLineSynth, line);
  r.clock.Advance(100);
  EXPECT_GT(r.audio.Peak(510, 600), 0.001f);
  m.Stop();
  r.clock.Advance(100);
  EXPECT_EQ(r.audio.Peak(630, 700), 0.0f);
  EXPECT_EQ(m.GetLength(), 1000);
}

// One track: for each part a program change and its notes struck together at
// time 0 (channel, program, velocity, notes), held for a second at 120 beats
// a minute, then every note released.
struct Part {
  uint8_t channel, program, velocity;
  std::vector<uint8_t> notes;
};
Bytes ChordSmf(const std::vector<Part>& parts) {
  Bytes t;
  for (const Part& p : parts) {
    if (p.channel != 9) t.insert(t.end(), {0x00, uint8_t(0xC0 | p.channel), p.program});
    for (uint8_t n : p.notes) t.insert(t.end(), {0x00, uint8_t(0x90 | p.channel), n, p.velocity});
  }
  bool first = true;
  for (const Part& p : parts) {
    for (uint8_t n : p.notes) {
      if (first) t.insert(t.end(), {0x87, 0x40});  // 960 ticks
      else t.push_back(0x00);
      first = false;
      t.insert(t.end(), {uint8_t(0x80 | p.channel), n, 0x00});
    }
  }
  t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
  return audio_test::Smf(0, 480, {t});
}

TEST(CMIDIOutput, PiecesSoundAsLoudAsWavePlaybackWithoutClipping) {
  AudioRig r;
  // One loud flute note; then a dense tutti: strings, brass, piano, bass and
  // flute chords and three drums, all struck at once.
  r.Write("flute.mid", ChordSmf({{0, 73, 127, {72}}}));
  r.Write("tutti.mid", ChordSmf({{0, 48, 127, {48, 55, 60, 64}},
                                 {1, 61, 127, {55, 60, 64}},
                                 {2, 0, 127, {48, 52, 55, 60}},
                                 {3, 33, 127, {36}},
                                 {4, 73, 127, {72, 84}},
                                 {9, 0, 127, {36, 38, 49}}}));
  r.audio.Mixer()->SetSynthEnabled(true);
  auto peakOf = [&r](const char* name) {
    CMIDIOutput m;
    EXPECT_EQ(m.Open(name), 0);
    r.audio.SetCapture(true);
    const uint64_t t = r.clock.NowMs();
    m.Play();
    r.clock.Advance(1500);
    return r.audio.Peak(t, t + 1500);
  };
  CMIDIOutput probe;
  ASSERT_EQ(probe.Open("flute.mid"), 0);
  if (!WaitForSynth(*r.audio.Mixer())) GTEST_SKIP() << "no General MIDI sound font installed";
  const float single = peakOf("flute.mid");
  const float dense = peakOf("tutti.mid");
  const double singleDb = 20 * std::log10(single);
  EXPECT_GE(singleDb, -12.0);
  EXPECT_LE(singleDb, -3.0);
  // The mixer holds its output to full scale: a clipped piece peaks at 1.
  EXPECT_LT(dense, 0.95f);
  EXPECT_GT(dense, single);
}

// A synthesizer made in the test: it keeps what it is sent and sounds a
// constant level on both sides.
class RecordingSynth : public ISynth {
 public:
  explicit RecordingSynth(std::vector<std::string>& log) : log_(log) {}
  void Send(uint8_t status, uint8_t d1, uint8_t d2) override {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X", status, d1, d2);
    log_.push_back(buf);
  }
  void Sysex(const uint8_t*, size_t) override { log_.push_back("sysex"); }
  void AllSoundOff() override { log_.push_back("off"); }
  void Reset() override { log_.push_back("reset"); }
  void Render(float* stereo, size_t frames) override { std::fill(stereo, stereo + 2 * frames, 0.25f); }

 private:
  std::vector<std::string>& log_;
};

TEST(CMIDIOutput, TheSoundFontLoadsOffTheMainThreadWhenTheFirstPieceOpens) {
  AudioRig r;
  r.Write("song.mid", OneNoteSmf(960));  // piano, then a note at 0; one second
  r.Write("a.wav", audio_test::DcWav(44100, 200));
  AudioMixer& mixer = *r.audio.Mixer();
  mixer.SetSynthEnabled(true);
  std::atomic<int> made{0};
  std::promise<void> loaded;
  std::shared_future<void> gate = loaded.get_future().share();
  std::vector<std::string> log;  // written under the mixer's lock only
  mixer.SetSynthFactory([&](int) -> std::unique_ptr<ISynth> {
    ++made;
    // Stands for a slow sound font; a load on the main thread would stall
    // the test here, not forever.
    gate.wait_for(std::chrono::seconds(5));
    return std::make_unique<RecordingSynth>(log);
  });

  // A game that plays only wave sounds never makes the synthesizer.
  {
    CSound wave;
    ASSERT_EQ(wave.Load("a.wav"), 0);
    wave.Play();
    r.clock.Advance(300);
  }
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(mixer.SynthLoading());

  // Opening and playing the first piece return at once; the piece holds at
  // its start, silent, while the sound font loads.
  const auto before = std::chrono::steady_clock::now();
  CMIDIOutput m;
  ASSERT_EQ(m.Open("song.mid"), 0);
  ASSERT_EQ(m.Play(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_TRUE(mixer.SynthLoading());
  EXPECT_TRUE(m.IsPlay());
  r.audio.SetCapture(true);
  r.clock.Advance(300);
  EXPECT_EQ(m.GetCurrentPos(), 0);
  EXPECT_EQ(r.audio.Peak(300, 600), 0.0f);
  CMIDIOutput second;  // a second piece asks for no second synthesizer
  ASSERT_EQ(second.Open("song.mid"), 0);
  second.SetCurrentPos(200);

  loaded.set_value();
  ASSERT_TRUE(WaitForSynth(mixer));
  EXPECT_EQ(made, 1);
  // The piece starts from its beginning on the synthesizer: its program and
  // its first note are not lost.
  r.clock.Advance(400);
  EXPECT_EQ(m.GetCurrentPos(), 400);
  EXPECT_NEAR(r.audio.Peak(650, 1000), 0.25f, 0.001f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "C0 00 00"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "90 3C 64"), 1);
  ASSERT_NE(std::find(log.begin(), log.end(), "C0 00 00"), log.end());
  EXPECT_LT(std::find(log.begin(), log.end(), "reset"), std::find(log.begin(), log.end(), "C0 00 00"));

  // The piece placed while the font loaded takes the program up to its place
  // and sounds when it plays, though its note before that place is not
  // struck again.
  m.Stop();
  log.clear();
  ASSERT_EQ(second.Play(), 0);
  r.clock.Advance(100);
  EXPECT_EQ(second.GetCurrentPos(), 300);
  EXPECT_EQ(std::count(log.begin(), log.end(), "C0 00 00"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "90 3C 64"), 0);
  EXPECT_NEAR(r.audio.Peak(1060, 1100), 0.25f, 0.001f);
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace hestrel::platform
