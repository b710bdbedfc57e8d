#pragma once

#include <cstdint>
#include <memory>

// The game's main music, composed in code when made: a looping track in D major at 126 beats a
// minute (lead, echo, pads, bass, arpeggio and drums, see the score in MusicTrack.cpp), rendered
// from the sample position alone, so any part of it can be made at any time, on any thread.
class MusicTrack {
public:
    MusicTrack();
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    // Writes `count` samples of the track from `position` (in samples; the track loops) to `out`.
    void Render(float* out, int count, int64_t position) const;

private:
    struct Parts;
    std::unique_ptr<const Parts> parts;
};
