// Sound effects, synthesised: short, bright and each starting and ending at silence.
#include "generators.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Voice = std::function<float(double t)>;

// Renders `length` seconds and scales the peak to `peak`, with soft edges.
std::vector<float> render(double length, float peak, const Voice& voice)
{
    size_t n = size_t(length * sampleRate);
    std::vector<float> out(n);
    float top = 0;
    // The voice is called once per sample in time order. The voices rely on this: they advance
    // their phases and filters on each call rather than computing everything from t alone.
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / sampleRate;
        // The time passed to fadeEdges is moved half a sample later, to the sample's centre.
        out[i] = voice(t) * fadeEdges(t + 0.5 / sampleRate, length, 0.002, 0.03);
        top = std::max(top, std::fabs(out[i]));
    }
    // Scales to the loudest sample, so a top of 0.8 with peak 0.55 multiplies every sample by
    // 0.6875. All-silent output stays at zero instead of being divided by zero.
    if (top > 0)
        for (float& s : out)
            s *= peak / top;
    return out;
}

// A jump call: a pulse that springs up about an octave, with a sine an octave above.
std::vector<float> jumpCall(double baseHz)
{
    double phase = 0, phase2 = 0;
    OnePole lp;
    // The lambda copies its phases and filter and is mutable, so each call to jumpCall gets its
    // own running state.
    return render(0.26, 0.55f, [=](double t) mutable {
        // rise climbs from 0 toward 1 with a 45 ms time constant, taking the pitch toward 1.95
        // times baseHz. For a 500 Hz base it is about 800 Hz at 45 ms, under a 1.2 % vibrato at 14
        // Hz.
        double rise = 1.0 - std::exp(-t / 0.045);
        double hz = baseHz * (1.0 + 0.95 * rise) * (1.0 + 0.012 * std::sin(twoPi * 14 * t));
        double dt = hz / sampleRate;
        phase += dt;
        phase -= std::floor(phase);
        // phase2 steps twice as fast as phase, so the sine sits an octave above the pulse.
        phase2 += 2 * dt;
        phase2 -= std::floor(phase2);
        float body = lowPass(lp, pulseWave(phase, dt, 0.3), 4500) * 0.7f;
        float bell = float(std::sin(twoPi * phase2)) * 0.35f;
        return (body + bell) * float(std::exp(-t / 0.09));
    });
}

// Falling away, three ways: a slide whistle, a sad horn and a wobbling zap.
std::vector<float> slideDown()
{
    double phase = 0;
    return render(1.1, 0.6f, [=](double t) mutable {
        // Pitch falls from 1200 Hz toward 150 Hz. At t = 0.35 s it is 150 + 1050/e, about 536 Hz.
        double hz = 150 + 1050 * std::exp(-t / 0.35);
        hz *= 1.0 + 0.02 * std::sin(twoPi * 7 * t);
        phase += hz / sampleRate;
        phase -= std::floor(phase);
        // Amplitude ramps up over the first 20 ms and falls linearly to zero at 1.1 s, the
        // render's end.
        return float(std::sin(twoPi * phase) + 0.15 * std::sin(2 * twoPi * phase)) *
               float(std::min(1.0, t / 0.02) * (1.0 - t / 1.1));
    });
}

std::vector<float> sadHorn()
{
    const double notes[4] = {67, 66, 65, 64};  // G4 F#4 F4 E4
    const double starts[5] = {0, 0.24, 0.48, 0.72, 1.5};
    double phase = 0;
    OnePole lp;
    return render(1.55, 0.6f, [=](double t) mutable {
        int k = 0;
        // k stops at 3, so the last note runs from 0.72 s up to the final start of 1.5 s. For
        // example, t = 0.5 gives k = 2.
        while (k < 3 && t >= starts[k + 1])
            ++k;
        double local = t - starts[k], len = starts[k + 1] - starts[k];
        // Only the last note wobbles, its depth growing over its first 0.2 s to 2.5 %.
        double wobble = k == 3 ? 0.025 * std::sin(twoPi * 6 * local) * std::min(1.0, local / 0.2) : 0;
        double hz = midiHz(notes[k] - 12) * (1 + wobble);
        double dt = hz / sampleRate;
        phase += dt;
        phase -= std::floor(phase);
        Adsr env{0.02, 0.1, 0.8, 0.05};
        // The envelope is held for the note's length less 60 ms: 0.18 s for the first three notes
        // and 0.72 s for the last.
        double held = len - 0.06;
        float level = adsrLevel(env, local, held);
        // The "wah": the tone opens as each note swells.
        float cutoff = float(300 + 1800 * level);
        return lowPass(lp, sawWave(phase, dt), cutoff) * level;
    });
}

std::vector<float> zapDown()
{
    double phase = 0;
    Noise noise;
    OnePole lp;
    return render(0.9, 0.55f, [=](double t) mutable {
        // Pitch drops from 900 Hz toward 60 Hz with a 0.22 s time constant.
        double hz = 60 + 840 * std::exp(-t / 0.22);
        double dt = hz / sampleRate;
        phase += dt;
        phase -= std::floor(phase);
        float tone = pulseWave(phase, dt, 0.5) * 0.6f;
        float hiss = lowPass(lp, noiseNext(noise), 2000) * 0.25f;
        float tremolo = float(0.65 + 0.35 * std::sin(twoPi * 16 * t));
        // The 16 Hz tremolo swings between 0.3 and 1.0, and the whole sound fades linearly to zero
        // at 0.9 s.
        return (tone + hiss) * tremolo * float(1.0 - t / 0.9);
    });
}

// A rising arpeggio over a whoosh: the stream is speeding up.
std::vector<float> speedUp()
{
    const double notes[8] = {60, 64, 67, 72, 76, 79, 84, 88};
    const double step = 0.075;
    Noise noise;
    OnePole lp, hp;
    double phase = 0;
    return render(1.45, 0.6f, [=](double t) mutable {
        // Each note lasts 75 ms. Because k is clamped at 7, the last note holds from 0.525 s to
        // the end.
        int k = std::min(7, int(t / step));
        double local = t - k * step;
        double hz = midiHz(notes[k]);
        double dt = hz / sampleRate;
        phase += dt;
        phase -= std::floor(phase);
        Adsr env{0.004, 0.05, 0.5, 0.06};
        // The last note's envelope is held 0.6 s and the others 60 ms, which is 80 % of a step.
        float lead = pulseWave(phase, dt, 0.25) * adsrLevel(env, local, k == 7 ? 0.6 : step * 0.8) * 0.5f;
        // An echo of the arpeggio a little later makes it sparkle.
        double te = t - 0.11;
        // The echo finds its note from the delayed time and takes its sine straight from that
        // note's local time, an octave up, so it needs no running phase. It is silent for the
        // first 110 ms.
        float echo = 0;
        if (te > 0) {
            int ke = std::min(7, int(te / step));
            double le = te - ke * step;
            echo = float(std::sin(twoPi * midiHz(notes[ke] + 12) * le)) *
                   adsrLevel(env, le, ke == 7 ? 0.6 : step * 0.8) * 0.18f;
        }
        // The noise cutoff climbs from 400 Hz to 5400 Hz over the first second, then holds. The
        // whoosh's gain follows half a sine that peaks at 0.65 s and is zero from 1.3 s on.
        double sweep = 400 + 5000 * std::min(1.0, t / 1.0);
        float whoosh = highPass(hp, lowPass(lp, noiseNext(noise), sweep), 300) *
                       float(0.35 * std::sin(3.14159 * std::min(1.0, t / 1.3)));
        return lead + echo + whoosh;
    });
}

std::vector<float> pop()
{
    double phase = 0, phase2 = 0;
    return render(0.14, 0.6f, [=](double t) mutable {
        // Pitch drops quickly from 1580 Hz toward 480 Hz. The second partial runs at 2.5 times
        // that pitch, and both decay with a 35 ms time constant.
        double hz = 480 + 1100 * std::exp(-t / 0.018);
        phase += hz / sampleRate;
        phase -= std::floor(phase);
        phase2 += 2.5 * hz / sampleRate;
        phase2 -= std::floor(phase2);
        return float((std::sin(twoPi * phase) + 0.25 * std::sin(twoPi * phase2)) * std::exp(-t / 0.035));
    });
}

// The big carrot: a deep thump, a burst of air and a shower of bells up a major chord.
std::vector<float> boom()
{
    const double bells[6] = {72, 76, 79, 84, 88, 91};
    Noise noise;
    OnePole lp;
    double phase = 0;
    return render(2.4, 0.85f, [=](double t) mutable {
        // Thump pitch falls from 128 Hz toward 38 Hz.
        double hz = 38 + 90 * std::exp(-t / 0.08);
        phase += hz / sampleRate;
        phase -= std::floor(phase);
        float thump = float(std::sin(twoPi * phase) * std::exp(-t / 0.45)) * 0.9f;
        float burst = lowPass(lp, noiseNext(noise), 900 + 3000 * std::exp(-t / 0.1)) *
                      float(std::exp(-t / 0.25)) * 0.5f;
        float ring = 0;
        for (int i = 0; i < 6; ++i) {
            // Bell i enters at 40 ms plus 70 ms per bell, so the sixth starts at 0.39 s. Each bell
            // has a 3 ms attack and a partial at 2.76 times its frequency that dies faster than
            // the fundamental.
            double tb = t - 0.04 - 0.07 * i;
            if (tb <= 0)
                continue;
            double f = midiHz(bells[i]);
            double env = std::min(1.0, tb / 0.003) * std::exp(-tb / 0.7);
            ring += float((std::sin(twoPi * f * tb) + 0.3 * std::sin(twoPi * f * 2.76 * tb) * std::exp(-tb / 0.2)) *
                          env) * 0.22f;
        }
        return thump + burst + ring;
    });
}

}  // namespace

bool writeSounds(const std::string& dir)
{
    struct Item {
        std::string file;
        std::vector<float> samples;
    };
    const std::vector<float> jumps[] = {jumpCall(midiHz(72)), jumpCall(midiHz(76)), jumpCall(midiHz(79))};
    const std::vector<float> falls[] = {slideDown(), sadHorn(), zapDown()};
    // Ties the array lengths to the counts used for the file names, so changing one without the
    // other fails to compile.
    static_assert(std::size(jumps) == jumpSoundCount && std::size(falls) == fallSoundCount);
    std::vector<Item> items;
    for (int i = 0; i < jumpSoundCount; ++i)
        items.push_back({jumpSoundFile(i), jumps[i]});
    for (int i = 0; i < fallSoundCount; ++i)
        items.push_back({fallSoundFile(i), falls[i]});
    items.push_back({speedUpSoundFile, speedUp()});
    items.push_back({carrotSoundFile, pop()});
    items.push_back({bigCarrotSoundFile, boom()});
    // Files are written in list order. The first failure stops the rest and leaves the earlier
    // files on disk.
    for (const Item& item : items)
        if (!writeWav(outputPath(dir, item.file), item.samples, 1)) {
            std::printf("Error: cannot write %s\n", mediaFileName(item.file).c_str());
            return false;
        }
    return true;
}
