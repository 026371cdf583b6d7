// SPDX-License-Identifier: MIT
// Gives a new emulated recorder what a new recorder holds: its system folder, the SD card's
// MP3, VIDEO and VOICE folders, and a few short voice memos (tones made here, not recorded).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fills the folder named on the command line with a small directory tree, a settings file and
// three synthesized WAV files. Each memo is built in memory as samples at this rate, then written
// after a 44-byte header, with every number going through one little-endian writer. The folders
// are made first because opening a file stream does not create them. Running it again overwrites
// these files.
constexpr int kSampleRate = 8000;

// Writes the low byte first whatever the host's byte order: 8000 in 4 bytes is 40 1F 00 00.
void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A mono 16-bit memo: notes of the given frequencies, each with a soft start and end.
bool WriteMemo(const fs::path& path, const std::vector<double>& notes, double noteSeconds) {
    std::vector<std::int16_t> samples;
    const int perNote = static_cast<int>(kSampleRate * noteSeconds);
    for (double frequency : notes) {
        for (int i = 0; i < perNote; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The volume ramps over 400 samples, 50 ms, at both ends of a note, since an abrupt
            // start or stop would click. A frequency of 0 gives a silent note of the same length.
            const double envelope = std::min(1.0, std::min(i, perNote - i) / 400.0);
            const double value =
                frequency > 0 ? std::sin(2 * M_PI * frequency * t) * 0.4 * envelope : 0;
            samples.push_back(static_cast<std::int16_t>(value * 32767));
        }
    }
    std::ofstream out(path, std::ios::binary);
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size excludes its own tag and size field: 44 header bytes less 8 leaves 36, plus
    // the samples.
    PutLe(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kSampleRate, 4);
    // Bytes per second: 8000 samples of 2 bytes each make 16000. The next two fields are the bytes
    // per sample frame and the bits per sample.
    PutLe(out, kSampleRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, data, 4);
    for (std::int16_t s : samples) {
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    }
    // Stream errors stick, so a failed open or an earlier failed write still shows here.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kemo-seed-recorder DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code error;
    for (const char* folder : {"C/SYSTEM", "D/MP3", "D/VIDEO", "D/VOICE"}) {
        fs::create_directories(root / folder, error);
        if (error) {
            std::fprintf(stderr, "kemo-seed-recorder: %s: %s\n", (root / folder).c_str(),
                         error.message().c_str());
            return 1;
        }
    }
    std::ofstream(root / "C" / "SYSTEM" / "SETTINGS.INI")
        << "[Recorder]\nLanguage=English\nAutoOff=10\n";
    const bool ok =
        WriteMemo(root / "D" / "VOICE" / "MEMO001.WAV", {523.3, 659.3, 784.0}, 0.5) &&
        WriteMemo(root / "D" / "VOICE" / "MEMO002.WAV", {392.0, 0, 392.0, 587.3}, 0.4) &&
        WriteMemo(root / "D" / "VOICE" / "MEETING.WAV",
                  {440.0, 493.9, 523.3, 587.3, 659.3, 698.5, 784.0}, 0.3);
    if (!ok) {
        std::fprintf(stderr, "kemo-seed-recorder: cannot write the memos in %s\n", root.c_str());
        return 1;
    }
    return 0;
}
