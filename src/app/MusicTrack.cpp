#include "app/MusicTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/SoundSynth.h"
#include "app/SynthKit.h"

namespace {

using namespace SynthKit;

// =============================================================================================
// Music: the score
// =============================================================================================
//
// The main track is in D major at 126 beats a minute, 32 bars of four sections:
//   bars  1-8   theme over bass, pads and a light beat
//   bars  9-16  the theme again, answered higher, with the arpeggio joining
//   bars 17-24  a lighter middle part (no kick at first), building back up with a snare roll
//   bars 25-32  the theme at full strength, with a short break at the end that leads into the loop

constexpr int STEP = SoundSynth::MUSIC_STEP_SAMPLES;
constexpr int STEPS_PER_BAR = SoundSynth::MUSIC_STEPS_PER_BAR;
constexpr int BARS = SoundSynth::MUSIC_BARS;
constexpr int SONG_STEPS = STEPS_PER_BAR * BARS;
constexpr int64_t LOOP = SoundSynth::MUSIC_LENGTH_SAMPLES;

// MIDI note numbers of the pitches the track uses (s = sharp).
enum Pitch : int8_t {
    D2 = 38, E2 = 40, G2 = 43, A2 = 45, B2 = 47,
    G3 = 55, A3 = 57, B3 = 59,
    Cs4 = 61, D4 = 62, E4 = 64, Fs4 = 66, G4 = 67, A4 = 69, B4 = 71,
    Cs5 = 73, D5 = 74, E5 = 76, Fs5 = 78, G5 = 79, A5 = 81, B5 = 83,
    Cs6 = 85, D6 = 86, E6 = 88,
};

// A chord as each part plays it: the bass root, the three pad notes (voiced so that they move
// as little as possible from chord to chord) and the four notes the arpeggio walks through.
struct Chord {
    int8_t bass;
    int8_t pad[3];
    int8_t arp[4];
};
enum ChordName : int8_t { CH_D, CH_A, CH_BM, CH_G, CH_EM };
static constexpr Chord CHORDS[] = {
    /* D  */ {D2, {A3, D4, Fs4}, {D4, Fs4, A4, D5}},
    /* A  */ {A2, {A3, Cs4, E4}, {Cs4, E4, A4, Cs5}},
    /* Bm */ {B2, {B3, D4, Fs4}, {D4, Fs4, B4, D5}},
    /* G  */ {G2, {B3, D4, G4}, {D4, G4, B4, D5}},
    /* Em */ {E2, {B3, E4, G4}, {E4, G4, B4, E5}},
};

static constexpr ChordName SONG_CHORDS[BARS] = {
    CH_D,  CH_A, CH_BM, CH_G, CH_D,  CH_A, CH_G,  CH_A,  // theme
    CH_D,  CH_A, CH_BM, CH_G, CH_EM, CH_A, CH_D,  CH_D,  // theme answered
    CH_BM, CH_G, CH_D,  CH_A, CH_BM, CH_G, CH_EM, CH_A,  // middle part
    CH_D,  CH_A, CH_BM, CH_G, CH_EM, CH_A, CH_D,  CH_A,  // theme, then the turn back to the top
};

// One melody note: where it starts in its bar and how long it lasts, in sixteenth steps.
struct MelodyNote {
    int8_t step;
    int8_t length;
    int8_t pitch;
};
// The melody, one phrase per bar; unused slots have length 0.
constexpr int PHRASE_SLOTS = 9;
static constexpr MelodyNote PHRASES[][PHRASE_SLOTS] = {
    /*  0 D  theme    */ {{0, 2, Fs5}, {2, 2, A5}, {4, 3, D6}, {7, 1, Cs6}, {8, 2, B5}, {10, 2, A5}, {12, 4, Fs5}},
    /*  1 A  answer   */ {{0, 2, E5}, {2, 2, Fs5}, {4, 2, E5}, {6, 2, Cs5}, {8, 6, A4}},
    /*  2 Bm          */ {{0, 2, D5}, {2, 2, Fs5}, {4, 3, B5}, {7, 1, A5}, {8, 2, Fs5}, {10, 2, D5}, {12, 4, Fs5}},
    /*  3 G           */ {{0, 3, G5}, {3, 1, Fs5}, {4, 2, E5}, {6, 2, D5}, {8, 4, B4}, {12, 2, D5}, {14, 2, E5}},
    /*  4 D  theme'   */ {{0, 2, Fs5}, {2, 2, A5}, {4, 3, D6}, {7, 1, Cs6}, {8, 2, B5}, {10, 2, A5}, {12, 2, Fs5},
                          {14, 2, A5}},
    /*  5 A           */ {{0, 3, Cs6}, {3, 1, B5}, {4, 2, A5}, {6, 2, E5}, {8, 4, A5}, {12, 2, G5}, {14, 2, Fs5}},
    /*  6 G           */ {{0, 2, G5}, {2, 2, B5}, {4, 4, D6}, {8, 2, B5}, {10, 2, G5}, {12, 2, E5}, {14, 2, G5}},
    /*  7 A  half-end */ {{0, 6, A5}, {6, 2, G5}, {8, 2, Fs5}, {10, 2, E5}, {12, 4, Cs5}},
    /*  8 A  rising   */ {{0, 2, E5}, {2, 2, Fs5}, {4, 2, E5}, {6, 2, Cs5}, {8, 2, E5}, {10, 2, A5}, {12, 4, Cs6}},
    /*  9 Bm high     */ {{0, 3, D6}, {3, 1, Cs6}, {4, 2, B5}, {6, 2, Fs5}, {8, 2, B5}, {10, 2, A5}, {12, 4, Fs5}},
    /* 10 G           */ {{0, 2, G5}, {2, 2, B5}, {4, 2, A5}, {6, 2, G5}, {8, 4, D5}, {12, 2, E5}, {14, 2, Fs5}},
    /* 11 Em          */ {{0, 3, G5}, {3, 1, Fs5}, {4, 2, E5}, {6, 2, G5}, {8, 4, B5}, {12, 2, A5}, {14, 2, G5}},
    /* 12 A  run      */ {{0, 2, E5}, {2, 2, A5}, {4, 2, Cs6}, {6, 2, E6}, {8, 2, D6}, {10, 2, Cs6}, {12, 2, B5},
                          {14, 2, Cs6}},
    /* 13 D  home     */ {{0, 8, D6}, {8, 2, A5}, {10, 2, Fs5}, {12, 4, A5}},
    /* 14 D  breath   */ {{0, 6, D5}, {12, 2, Cs5}, {14, 2, D5}},
    /* 15 Bm middle   */ {{0, 6, Fs5}, {6, 2, E5}, {8, 4, D5}, {12, 2, Cs5}, {14, 2, D5}},
    /* 16 G           */ {{0, 6, B4}, {6, 2, D5}, {8, 6, G5}, {14, 2, Fs5}},
    /* 17 D           */ {{0, 4, Fs5}, {4, 4, A5}, {8, 2, Fs5}, {10, 2, E5}, {12, 4, D5}},
    /* 18 A           */ {{0, 8, E5}, {8, 2, Cs5}, {10, 2, D5}, {12, 4, E5}},
    /* 19 Bm          */ {{0, 6, Fs5}, {6, 2, E5}, {8, 2, D5}, {10, 2, Fs5}, {12, 4, B5}},
    /* 20 G           */ {{0, 6, D6}, {6, 2, B5}, {8, 4, G5}, {12, 2, B5}, {14, 2, A5}},
    /* 21 Em climb    */ {{0, 4, G5}, {4, 2, Fs5}, {6, 2, E5}, {8, 2, G5}, {10, 2, B5}, {12, 4, E6}},
    /* 22 A  lead-in  */ {{0, 8, Cs6}, {8, 2, B5}, {10, 2, A5}, {12, 2, G5}, {14, 2, E5}},
    /* 23 D  high     */ {{0, 4, D6}, {4, 2, A5}, {6, 2, Fs5}, {8, 2, A5}, {10, 2, D6}, {12, 4, E6}},
    /* 24 A  turn     */ {{0, 4, Cs6}, {4, 2, A5}, {6, 2, E5}, {8, 2, A5}},
};
static constexpr int8_t SONG_PHRASES[BARS] = {
    0, 1, 2,  3,  4,  5,  6,  7,   //
    0, 8, 9,  10, 11, 12, 13, 14,  //
    15, 16, 17, 18, 19, 20, 21, 22,  //
    0, 1, 2,  3,  11, 12, 23, 24,  //
};

// Which parts play in a bar.
enum PARTS : uint16_t {
    LEAD = 1 << 0,
    PAD = 1 << 1,
    BASS = 1 << 2,       // the bouncing bass line
    BASS_LONG = 1 << 3,  // the calm bass of the middle part
    ARP = 1 << 4,
    KICK = 1 << 5,
    KICK_HALF = 1 << 6,  // kick on the first and third beat only
    SNARE = 1 << 7,
    ROLL = 1 << 8,  // a snare roll that builds into the next section
    HATS = 1 << 9,
    HATS_16 = 1 << 10,  // busier hats with soft sixteenths
    OPEN_HAT = 1 << 11,
    BREAK = 1 << 12,  // the last bar: everything stops three quarters in, before the loop
};
constexpr uint16_t SECTION_THEME = LEAD | PAD | BASS | KICK | SNARE | HATS;
constexpr uint16_t SECTION_ANSWER = SECTION_THEME | ARP | OPEN_HAT;
constexpr uint16_t SECTION_CALM = LEAD | PAD | BASS_LONG | ARP | HATS;
constexpr uint16_t SECTION_BUILD = LEAD | PAD | BASS | ARP | KICK_HALF | HATS;
constexpr uint16_t SECTION_FULL = LEAD | PAD | BASS | ARP | KICK | SNARE | HATS_16 | OPEN_HAT;
static constexpr uint16_t ARRANGEMENT[BARS] = {
    SECTION_THEME,  SECTION_THEME,  SECTION_THEME,  SECTION_THEME,
    SECTION_THEME,  SECTION_THEME,  SECTION_THEME,  SECTION_THEME,
    SECTION_ANSWER, SECTION_ANSWER, SECTION_ANSWER, SECTION_ANSWER,
    SECTION_ANSWER, SECTION_ANSWER, SECTION_ANSWER, SECTION_ANSWER,
    SECTION_CALM,   SECTION_CALM,   SECTION_CALM,   SECTION_CALM,
    SECTION_BUILD,  SECTION_BUILD,  SECTION_BUILD,  SECTION_BUILD | ROLL,
    SECTION_FULL,   SECTION_FULL,   SECTION_FULL,   SECTION_FULL,
    SECTION_FULL,   SECTION_FULL,   SECTION_FULL,   SECTION_FULL | BREAK,
};
// In the last bar nothing sounds from this step on, so the loop starts again from near silence.
constexpr int BREAK_STEP = 12;

// Bass lines: notes as {step, length, semitones above the chord's root}.
struct BassNote {
    int8_t step;
    int8_t length;
    int8_t offset;
};
static constexpr BassNote BASS_BOUNCE[] = {{0, 3, 0}, {3, 1, 0},  {4, 2, 12}, {6, 2, 0},
                                           {8, 3, 0}, {11, 1, 0}, {12, 2, 12}, {14, 2, 7}};
static constexpr BassNote BASS_CALM[] = {{0, 7, 0}, {8, 4, 7}, {12, 4, 12}};

// Which of the chord's four arpeggio notes sounds on each sixteenth.
static constexpr int8_t ARP_ORDER[STEPS_PER_BAR] = {0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 3, 2, 1};

// Drum patterns: the velocity of a hit on each sixteenth, 0 for none.
using DrumPattern = std::array<float, STEPS_PER_BAR>;
static constexpr DrumPattern KICK_MAIN = {1, 0, 0, 0, 0, 0, 0.55f, 0, 1, 0, 0, 0, 0, 0, 0, 0};
static constexpr DrumPattern KICK_HALF_TIME = {1, 0, 0, 0, 0, 0, 0, 0, 0.8f, 0, 0, 0, 0, 0, 0, 0};
static constexpr DrumPattern SNARE_MAIN = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
static constexpr DrumPattern SNARE_ROLL = {0, 0, 0, 0, 1, 0, 0, 0, 0.3f, 0.35f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.95f};
static constexpr DrumPattern SNARE_BREAK = {0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0, 0.6f, 0, 0.8f, 0.9f, 0, 0};
static constexpr DrumPattern HATS_EIGHTHS = {0.5f, 0, 1, 0, 0.5f, 0, 1, 0, 0.5f, 0, 1, 0, 0.5f, 0, 1, 0};
static constexpr DrumPattern HATS_SIXTEENTHS = {0.5f, 0.22f, 1, 0.22f, 0.5f, 0.22f, 1, 0.22f,
                                                0.5f, 0.22f, 1, 0.22f, 0.5f, 0.22f, 1, 0.22f};
constexpr int OPEN_HAT_STEP = 14;

// How the parts are mixed, and their envelopes (seconds; decay and release are time constants).
struct PartSound {
    float gain;
    float attack;
    float decay;
    float sustain;
    float release;
};
static constexpr PartSound LEAD_SOUND = {0.150f, 0.008f, 0.15f, 0.70f, 0.040f};
static constexpr PartSound ECHO_SOUND = {0.050f, 0.008f, 0.15f, 0.70f, 0.040f};
static constexpr PartSound PAD_SOUND = {0.045f, 0.150f, 0.60f, 0.80f, 0.045f};
static constexpr PartSound BASS_SOUND = {0.210f, 0.004f, 0.12f, 0.60f, 0.025f};
static constexpr PartSound ARP_SOUND = {0.060f, 0.002f, 0.09f, 0.00f, 0.030f};
constexpr float KICK_GAIN = 0.36f;
constexpr float SNARE_GAIN = 0.13f;
constexpr float HAT_GAIN = 0.05f;
constexpr float OPEN_HAT_GAIN = 0.04f;
// The melody's echo comes back a dotted eighth later.
constexpr int ECHO_STEPS = 3;
// Each kick briefly lowers the bass, pads and arpeggio, which gives the beat its bounce.
constexpr float DUCK_DEPTH = 0.28f;
constexpr float DUCK_TIME = 0.12f;
// Vibrato of the melody's longer notes.
constexpr double VIBRATO_RATE = 5.5;
constexpr double VIBRATO_DEPTH = 0.007;
// The lead's articulation: each note lets go this long before the next one.
constexpr int NOTE_GAP = 500;
// A note that would be dropped from the two notes a part evaluates fades out over this time.
constexpr int DROP_FADE = 220;

// How far a melody note's vibrato has grown in, `t` samples into the note.
inline double VibratoGrowth(int64_t t) { return std::clamp((double(t) - 0.15 * SR) / (0.25 * SR), 0.0, 1.0); }

inline double NoteIncrement(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0) / SR; }

// =============================================================================================
// Music: the renderer
// =============================================================================================
//
// Every sample is a pure function of its position in the loop: each part looks up the last note
// that began at or before the current step (from a table per step) and the note before it, and
// computes both from the time since they began. Nothing carries over from one sample to the next,
// so rendering in pieces, seeking and looping all give exactly the same samples, and the loop is
// seamless by construction: notes that ring past the end of the last bar ring on into the first.

struct NoteEvent {
    int64_t onset = 0;    // sample of the loop where it begins
    int64_t gate = 0;     // samples it is held
    int64_t end = 0;      // samples after onset when it is silent for good
    int64_t dropAt = 0;   // samples after onset when it stops being evaluated
    double increment = 0; // cycles per sample
    float velocity = 1;
};

struct Envelope {
    float attack = 1;  // samples
    float decayInverse = 0;
    float sustain = 0;
    float releaseInverse = 0;
    // The first sample past the attack, and the first where the decay has run out (Level is the
    // sustain from there on), by the sums of Level itself.
    int64_t attackEnd = 0;
    int64_t decayEnd = 0;

    float Level(float t, const DecayTable& decay) const {
        if (t < attack) {
            return t / attack;
        }
        return sustain + (1 - sustain) * decay.At((t - attack) * decayInverse);
    }
    float At(int64_t t, int64_t gate, const DecayTable& decay) const {
        if (t < gate) {
            return Level(float(t), decay);
        }
        return Level(float(gate), decay) * decay.At(float(t - gate) * releaseInverse);
    }
};

enum class VOICE { LEAD, ECHO, PAD, BASS, ARP };

struct Voice {
    VOICE kind = VOICE::LEAD;
    Envelope envelope;
    float gain = 0;
    int delaySteps = 0;
    std::vector<NoteEvent> notes;
    std::array<int16_t, SONG_STEPS> lastAt{};
};

struct DrumHit {
    int64_t onset;
    float velocity;
};

struct DrumVoice {
    std::vector<float> sound;
    float gain = 0;
    std::vector<DrumHit> hits;
    std::array<int16_t, SONG_STEPS> lastAt{};
};

inline int64_t Wrap(int64_t t) { return t < 0 ? t + LOOP : t; }

// For each step, the index of the last event that began at or before it; steps before the first
// event point at the last one, whose sound rings over from the end of the loop.
template <typename Event>
void FillLastAt(const std::vector<Event>& events, std::array<int16_t, SONG_STEPS>& lastAt) {
    if (events.empty()) {
        lastAt.fill(-1);
        return;
    }
    int index = int(events.size()) - 1;
    size_t next = 0;
    for (int step = 0; step < SONG_STEPS; ++step) {
        while (next < events.size() && events[next].onset <= int64_t(step) * STEP) {
            index = int(next++);
        }
        lastAt[step] = int16_t(index);
    }
}

class Score {
public:
    Score() : waves(GetWaves()), decay(GetDecay()) {
        Compose();
        while (VibratoGrowth(vibratoFrom) <= 0) ++vibratoFrom;
        vibratoFull = vibratoFrom;
        while (VibratoGrowth(vibratoFull) < 1.0) ++vibratoFull;
    }

    void Render(float* out, int count, int64_t position) const {
        int64_t p = position % LOOP;
        if (p < 0) {
            p += LOOP;
        }
        int done = 0;
        while (done < count) {
            // A run never crosses a step, so every part's note lookup holds for all of it.
            const int run = int(std::min<int64_t>({int64_t(count - done), STEP - p % STEP, int64_t(MAX_RUN)}));
            RenderRun(out + done, run, p);
            done += run;
            p += run;
            if (p == LOOP) {
                p = 0;
            }
        }
    }

private:
    static constexpr int MAX_RUN = 256;

    // A note's envelope over a run, kept for the next part that plays a note shaped the same at
    // the same time (the three pads play every chord's notes together).
    struct EnvelopeRun {
        Envelope envelope;
        int64_t gate = -1, end = 0, dropAt = 0, t0 = 0;
        int m = 0;
        float level[MAX_RUN];

        bool Same(const Envelope& e, const NoteEvent& note, int64_t from, int count) const {
            return gate == note.gate && end == note.end && dropAt == note.dropAt && t0 == from && m == count &&
                   envelope.attack == e.attack && envelope.decayInverse == e.decayInverse &&
                   envelope.sustain == e.sustain && envelope.releaseInverse == e.releaseInverse;
        }
    };
    struct EnvelopeRuns {
        EnvelopeRun runs[2];
        int next = 0;
    };

    void Compose();
    void RenderRun(float* out, int n, int64_t p) const;
    void AddVoice(const Voice& voice, int64_t p, int n, float* bus, EnvelopeRuns& made) const;
    template <typename Oscillator>
    void AddNote(const Voice& voice, const NoteEvent& note, int64_t t0, int n, float* bus, EnvelopeRuns& made,
                 Oscillator osc) const;
    // Writes the envelope of `note` from `t0` on for `m` samples: Envelope::At, faded out before
    // the note stops being evaluated, with the same sums sample for sample, done a stretch at a
    // time (the attack, the decay, the held level once the decay has run out, the release).
    void FillEnvelope(const Envelope& envelope, const NoteEvent& note, int64_t t0, int m, float* env) const;
    float DuckAt(int64_t p) const;

    // From this many samples into a melody note its vibrato grows in, and from this many on it is
    // fully grown (worked out from the growth's own sum, so the stretches agree with it exactly).
    int64_t vibratoFrom = 0, vibratoFull = 0;

    const Waves& waves;
    const DecayTable& decay;
    std::vector<Voice> voices;
    std::vector<Voice> duckedVoices;
    std::vector<DrumVoice> drums;
    int kickDrum = 0;
};

Envelope MakeEnvelope(const PartSound& sound) {
    Envelope e;
    e.attack = std::max(1.0f, sound.attack * SR);
    e.decayInverse = 1.0f / (sound.decay * SR);
    e.sustain = sound.sustain;
    e.releaseInverse = 1.0f / (sound.release * SR);
    // Both tests only ever turn from false to true as the time grows: the first sample where
    // each holds is found by halving.
    const auto first = [](int64_t lo, auto holds) {
        int64_t hi = lo + 1;
        while (!holds(hi)) hi *= 2;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (holds(mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    };
    e.attackEnd = first(0, [&](int64_t t) { return !(float(t) < e.attack); });
    e.decayEnd = first(e.attackEnd, [&](int64_t t) {
        return (float(t) - e.attack) * e.decayInverse >= float(DECAY_SPAN);
    });
    return e;
}

// Closes a part's list of notes: sorts it, works out when each note falls silent and when it
// stops being evaluated (when the note after next begins), and builds the step table.
void FinishVoice(Voice& voice, const PartSound& sound) {
    std::sort(voice.notes.begin(), voice.notes.end(),
              [](const NoteEvent& a, const NoteEvent& b) { return a.onset < b.onset; });
    const int count = int(voice.notes.size());
    const auto release = int64_t(std::ceil(DECAY_SPAN * sound.release * SR));
    const auto fall = int64_t(std::ceil((sound.attack + DECAY_SPAN * sound.decay) * SR));
    for (int i = 0; i < count; ++i) {
        NoteEvent& note = voice.notes[i];
        note.end = note.gate + release;
        if (sound.sustain == 0) {
            note.end = std::min(note.end, fall);
        }
        note.dropAt = LOOP;
        if (count >= 3) {
            const int64_t afterNext = voice.notes[(i + 2) % count].onset - note.onset;
            note.dropAt = afterNext <= 0 ? afterNext + LOOP : afterNext;
        }
        note.end = std::min(note.end, note.dropAt);
    }
    FillLastAt(voice.notes, voice.lastAt);
}

void FinishDrum(DrumVoice& drum) {
    std::sort(drum.hits.begin(), drum.hits.end(),
              [](const DrumHit& a, const DrumHit& b) { return a.onset < b.onset; });
    FillLastAt(drum.hits, drum.lastAt);
}

// The drum sounds, made once from fixed-seed noise. Each is at most two steps long, so that the
// last two hits of a drum are all that can be sounding.
std::vector<float> MakeDrum(double seconds, const std::function<float(double t, Noise&, Biquad&)>& shape,
                            Biquad filter, uint32_t seed) {
    const int n = std::min(int(seconds * SR), 2 * STEP);
    std::vector<float> sound(n);
    Noise noise(seed);
    float peak = 0;
    for (int k = 0; k < n; ++k) {
        sound[k] = shape(double(k) / SR, noise, filter);
        peak = std::max(peak, std::fabs(sound[k]));
    }
    const int fade = std::min(n, int(0.02 * SR));
    for (int k = 0; k < n; ++k) {
        const float in = std::min(1.0f, float(k) / 40.0f);
        const float out = k >= n - fade ? float(Rise(n - 1 - k, fade)) : 1.0f;
        sound[k] *= in * out / peak;
    }
    return sound;
}

void Score::Compose() {
    Voice lead;
    lead.kind = VOICE::LEAD;
    Voice bass;
    bass.kind = VOICE::BASS;
    Voice arp;
    arp.kind = VOICE::ARP;
    Voice pads[3];
    for (Voice& pad : pads) {
        pad.kind = VOICE::PAD;
    }
    DrumVoice kick, snare, hat, openHat;

    const auto stepStart = [](int bar, int step) { return (int64_t(bar) * STEPS_PER_BAR + step) * STEP; };

    for (int bar = 0; bar < BARS; ++bar) {
        const uint16_t parts = ARRANGEMENT[bar];
        const Chord& chord = CHORDS[SONG_CHORDS[bar]];
        // In the break bar, notes are cut short before the break and none start after it.
        const int64_t barEnd = stepStart(bar, (parts & BREAK) != 0 ? BREAK_STEP : STEPS_PER_BAR);
        const auto addNote = [&](Voice& voice, int step, int length, int midi, float velocity, int gap) {
            const int64_t onset = stepStart(bar, step);
            if (onset >= barEnd) {
                return;
            }
            NoteEvent note;
            note.onset = onset;
            note.gate = std::min(int64_t(length) * STEP - gap, barEnd - gap - onset);
            note.increment = NoteIncrement(midi);
            note.velocity = velocity;
            voice.notes.push_back(note);
        };

        if ((parts & LEAD) != 0) {
            for (const MelodyNote& m : PHRASES[SONG_PHRASES[bar]]) {
                if (m.length > 0) {
                    const float accent = m.step % 4 == 0 ? 1.0f : 0.85f;
                    addNote(lead, m.step, m.length, m.pitch, accent, NOTE_GAP);
                }
            }
        }
        if ((parts & PAD) != 0) {
            // A chord held over several bars is one long note, not a fresh swell every bar.
            const bool held = bar > 0 && (ARRANGEMENT[bar - 1] & PAD) != 0 && SONG_CHORDS[bar - 1] == SONG_CHORDS[bar] &&
                              !pads[0].notes.empty();
            for (int i = 0; i < 3; ++i) {
                if (held) {
                    pads[i].notes.back().gate = barEnd - NOTE_GAP - pads[i].notes.back().onset;
                } else {
                    addNote(pads[i], 0, STEPS_PER_BAR, chord.pad[i], 1.0f, NOTE_GAP);
                }
            }
        }
        if ((parts & (BASS | BASS_LONG)) != 0) {
            const bool calm = (parts & BASS_LONG) != 0;
            const BassNote* line = calm ? BASS_CALM : BASS_BOUNCE;
            const int count = calm ? int(std::size(BASS_CALM)) : int(std::size(BASS_BOUNCE));
            for (int i = 0; i < count; ++i) {
                const float accent = line[i].step % 4 == 0 ? 1.0f : 0.8f;
                addNote(bass, line[i].step, line[i].length, chord.bass + line[i].offset, accent, 900);
            }
        }
        if ((parts & ARP) != 0) {
            for (int step = 0; step < STEPS_PER_BAR; ++step) {
                const float accent = step % 4 == 0 ? 1.0f : (step % 2 == 0 ? 0.8f : 0.65f);
                addNote(arp, step, 1, chord.arp[ARP_ORDER[step]], accent, 1200);
            }
        }

        const auto addHits = [&](DrumVoice& drum, const DrumPattern& pattern, float scale) {
            for (int step = 0; step < STEPS_PER_BAR; ++step) {
                if (pattern[step] > 0 && stepStart(bar, step) < barEnd) {
                    drum.hits.push_back({stepStart(bar, step), pattern[step] * scale});
                }
            }
        };
        if ((parts & KICK) != 0) {
            addHits(kick, KICK_MAIN, 1.0f);
        } else if ((parts & KICK_HALF) != 0) {
            addHits(kick, KICK_HALF_TIME, 1.0f);
        }
        if ((parts & BREAK) != 0) {
            addHits(snare, SNARE_BREAK, 1.0f);
        } else if ((parts & ROLL) != 0) {
            addHits(snare, SNARE_ROLL, 1.0f);
        } else if ((parts & SNARE) != 0) {
            addHits(snare, SNARE_MAIN, 1.0f);
        }
        if ((parts & (HATS | HATS_16)) != 0) {
            DrumPattern pattern = (parts & HATS_16) != 0 ? HATS_SIXTEENTHS : HATS_EIGHTHS;
            if ((parts & OPEN_HAT) != 0 && stepStart(bar, OPEN_HAT_STEP) < barEnd) {
                pattern[OPEN_HAT_STEP] = 0;
                openHat.hits.push_back({stepStart(bar, OPEN_HAT_STEP), 1.0f});
            }
            // Without a kick the hats step back too.
            addHits(hat, pattern, (parts & (KICK | KICK_HALF)) != 0 ? 1.0f : 0.7f);
        }
    }

    Voice echo = lead;
    echo.kind = VOICE::ECHO;
    echo.delaySteps = ECHO_STEPS;

    const auto setUp = [](Voice& voice, const PartSound& sound) {
        voice.envelope = MakeEnvelope(sound);
        voice.gain = sound.gain;
        FinishVoice(voice, sound);
    };
    setUp(lead, LEAD_SOUND);
    setUp(echo, ECHO_SOUND);
    setUp(bass, BASS_SOUND);
    setUp(arp, ARP_SOUND);
    for (Voice& pad : pads) {
        setUp(pad, PAD_SOUND);
    }
    voices = {std::move(lead), std::move(echo)};
    duckedVoices = {std::move(bass), std::move(arp), std::move(pads[0]), std::move(pads[1]), std::move(pads[2])};

    // A soft kick: a sine that drops quickly in pitch, with only a breath of click.
    kick.sound = MakeDrum(
        0.2,
        [](double t, Noise& noise, Biquad& lowPass) {
            const double phase = 48 * t + 100 * 0.028 * (1 - std::exp(-t / 0.028));
            const double body = std::sin(TWO_PI * phase) * std::exp(-t / 0.075);
            const double click = lowPass.Run(noise.Next()) * std::exp(-t / 0.002) * 0.12;
            return float(body + click);
        },
        [] { Biquad f; f.Set(Biquad::BAND::LOW, 2500, 0.7); return f; }(), 101);
    snare.sound = MakeDrum(
        0.17,
        [](double t, Noise& noise, Biquad& band) {
            const double rattle = band.Run(noise.Next()) * std::exp(-t / 0.045);
            const double body = std::sin(TWO_PI * 185 * t) * std::exp(-t / 0.035) * 0.35;
            return float(rattle + body);
        },
        [] { Biquad f; f.Set(Biquad::BAND::BAND, 1900, 0.9); return f; }(), 202);
    hat.sound = MakeDrum(
        0.05, [](double t, Noise& noise, Biquad& high) { return float(high.Run(noise.Next()) * std::exp(-t / 0.011)); },
        [] { Biquad f; f.Set(Biquad::BAND::HIGH, 7000, 0.7); return f; }(), 303);
    openHat.sound = MakeDrum(
        0.22, [](double t, Noise& noise, Biquad& high) { return float(high.Run(noise.Next()) * std::exp(-t / 0.07)); },
        [] { Biquad f; f.Set(Biquad::BAND::HIGH, 6500, 0.7); return f; }(), 404);
    kick.gain = KICK_GAIN;
    snare.gain = SNARE_GAIN;
    hat.gain = HAT_GAIN;
    openHat.gain = OPEN_HAT_GAIN;
    for (DrumVoice* drum : {&kick, &snare, &hat, &openHat}) {
        FinishDrum(*drum);
    }
    drums = {std::move(kick), std::move(snare), std::move(hat), std::move(openHat)};
    kickDrum = 0;
}

void Score::FillEnvelope(const Envelope& envelope, const NoteEvent& note, int64_t t0, int m, float* env) const {
    const int held = int(std::clamp<int64_t>(note.gate - t0, 0, m));
    const int attacked = int(std::clamp<int64_t>(envelope.attackEnd - t0, 0, held));
    const int decayed = int(std::clamp<int64_t>(envelope.decayEnd - t0, attacked, held));
    int k = 0;
    for (; k < attacked; ++k) {
        env[k] = float(t0 + k) / envelope.attack;
    }
    for (; k < decayed; ++k) {
        const float x = (float(t0 + k) - envelope.attack) * envelope.decayInverse;
        env[k] = envelope.sustain + (1 - envelope.sustain) * decay.At(x);
    }
    // The fall has reached its floor (DecayTable::At gives 0 from here on, and the level is the
    // sustain exactly).
    for (; k < held; ++k) {
        env[k] = envelope.sustain;
    }
    if (k < m) {
        const float releasedAt = envelope.Level(float(note.gate), decay);
        for (; k < m; ++k) {
            env[k] = releasedAt * decay.At(float(t0 + k - note.gate) * envelope.releaseInverse);
        }
    }
    for (k = int(std::clamp<int64_t>(note.dropAt - DROP_FADE + 1 - t0, 0, m)); k < m; ++k) {
        env[k] *= float(note.dropAt - (t0 + k)) / DROP_FADE;
    }
}

template <typename Oscillator>
void Score::AddNote(const Voice& voice, const NoteEvent& note, int64_t t0, int n, float* bus, EnvelopeRuns& made,
                    Oscillator osc) const {
    if (t0 >= note.end) {
        return;
    }
    const int m = int(std::min<int64_t>(n, note.end - t0));
    const float level = voice.gain * note.velocity;
    const float* env = nullptr;
    for (const EnvelopeRun& run : made.runs) {
        if (run.Same(voice.envelope, note, t0, m)) {
            env = run.level;
        }
    }
    if (env == nullptr) {
        EnvelopeRun& run = made.runs[made.next];
        made.next = (made.next + 1) % 2;
        run.envelope = voice.envelope;
        run.gate = note.gate;
        run.end = note.end;
        run.dropAt = note.dropAt;
        run.t0 = t0;
        run.m = m;
        FillEnvelope(voice.envelope, note, t0, m, run.level);
        env = run.level;
    }
    for (int k = 0; k < m; ++k) {
        const int64_t t = t0 + k;
        bus[k] += level * env[k] * osc(t, double(t) * note.increment, env[k]);
    }
}

void Score::AddVoice(const Voice& voice, int64_t p, int n, float* bus, EnvelopeRuns& made) const {
    if (voice.notes.empty()) {
        return;
    }
    const int64_t q = Wrap(p - int64_t(voice.delaySteps) * STEP);
    const int cur = voice.lastAt[q / STEP];
    const int prev = cur == 0 ? int(voice.notes.size()) - 1 : cur - 1;
    // A part with a single note has no note before it.
    const int passes = prev != cur ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const NoteEvent& note = voice.notes[pass == 0 ? cur : prev];
        const int64_t t0 = Wrap(q - note.onset);
        switch (voice.kind) {
            case VOICE::LEAD: {
                // Vibrato as a phase wobble that grows in once a note has been held a while.
                const double wobble = note.increment * SR * VIBRATO_DEPTH / (TWO_PI * VIBRATO_RATE);
                const double rate = VIBRATO_RATE / SR;
                AddNote(voice, note, t0, n, bus, made, [&](int64_t t, double phase, float) {
                    const double grow = t >= vibratoFull ? 1.0 : t >= vibratoFrom ? VibratoGrowth(t) : 0.0;
                    if (grow > 0) {
                        phase += grow * wobble * waves.sine.At(double(t) * rate);
                    }
                    return waves.pulse.At(phase);
                });
                break;
            }
            case VOICE::ECHO:
                AddNote(voice, note, t0, n, bus, made, [&](int64_t, double phase, float) { return waves.hollow.At(phase); });
                break;
            case VOICE::PAD: {
                // Two oscillators a few cents apart make the pad shimmer slowly.
                AddNote(voice, note, t0, n, bus, made, [&](int64_t, double phase, float) {
                    return 0.5f * (waves.softSaw.At(phase * 1.0035) + waves.softSaw.At(phase * 0.9965));
                });
                break;
            }
            case VOICE::BASS:
                // Brighter while the note is loud, rounder as it settles: a filter sweep for free.
                AddNote(voice, note, t0, n, bus, made, [&](int64_t, double phase, float env) {
                    const float s = waves.sine.At(phase);
                    return s + env * (waves.softSaw.At(phase) - s);
                });
                break;
            case VOICE::ARP:
                AddNote(voice, note, t0, n, bus, made, [&](int64_t, double phase, float env) {
                    const float s = waves.sine.At(phase);
                    return s + env * (waves.hollow.At(phase) - s);
                });
                break;
        }
    }
}

float Score::DuckAt(int64_t p) const {
    const DrumVoice& kick = drums[kickDrum];
    if (kick.hits.empty()) {
        return 1.0f;
    }
    const int cur = kick.lastAt[p / STEP];
    const int prev = cur == 0 ? int(kick.hits.size()) - 1 : cur - 1;
    float deepest = 0;
    for (const int index : {cur, prev}) {
        const int64_t t = Wrap(p - kick.hits[index].onset);
        const float shape = std::min(1.0f, float(t) / 200.0f) * decay.At(float(t) / (DUCK_TIME * SR)) *
                            std::min(1.0f, kick.hits[index].velocity);
        deepest = std::max(deepest, shape);
    }
    return 1.0f - DUCK_DEPTH * deepest;
}

// Rounds off the rare peaks where all parts meet, so nothing ever reaches full scale.
inline float Limit(float x) {
    constexpr float KNEE = 0.6f;
    constexpr float ROOM = 0.2f;
    const float a = std::fabs(x);
    if (a <= KNEE) {
        return x;
    }
    const float y = KNEE + ROOM * std::tanh((a - KNEE) / ROOM);
    return x < 0 ? -y : y;
}

void Score::RenderRun(float* out, int n, int64_t p) const {
    float ducked[MAX_RUN] = {};
    float dry[MAX_RUN] = {};
    EnvelopeRuns made;
    for (const Voice& voice : duckedVoices) {
        AddVoice(voice, p, n, ducked, made);
    }
    for (const Voice& voice : voices) {
        AddVoice(voice, p, n, dry, made);
    }
    const int step = int(p / STEP);
    for (const DrumVoice& drum : drums) {
        if (drum.hits.empty()) {
            continue;
        }
        const int cur = drum.lastAt[step];
        const int prev = cur == 0 ? int(drum.hits.size()) - 1 : cur - 1;
        const int passes = prev != cur ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int index = pass == 0 ? cur : prev;
            const int64_t t0 = Wrap(p - drum.hits[index].onset);
            const int64_t length = int64_t(drum.sound.size());
            if (t0 >= length) {
                continue;
            }
            const int m = int(std::min<int64_t>(n, length - t0));
            const float level = drum.gain * drum.hits[index].velocity;
            const float* sound = drum.sound.data() + t0;
            for (int k = 0; k < m; ++k) {
                dry[k] += level * sound[k];
            }
        }
    }
    for (int k = 0; k < n; ++k) {
        out[k] = Limit(ducked[k] * DuckAt(p + k) + dry[k]);
    }
}

}  // namespace

// The composed parts are the track's whole state: rendering reads them and never changes them.
struct MusicTrack::Parts {
    Score score;
};

MusicTrack::MusicTrack() : parts(std::make_unique<const Parts>()) {}

MusicTrack::~MusicTrack() = default;

void MusicTrack::Render(float* out, int count, int64_t position) const {
    parts->score.Render(out, count, position);
}
