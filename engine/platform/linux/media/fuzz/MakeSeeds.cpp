// Writes the seed corpus of the movie decoder's fuzz target with the tests' own movie maker: a
// few small movies (MPEG-4 with and without sound, turned, a transport stream whose sound changes
// from stereo to mono, joined MPEG audio changing rate and layout) and a truncated one.
//
//   build/test/engine/platform/linux/media/media_fuzz_seeds engine/platform/linux/media/fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/linux/media/tests/TestMovies.h"

using namespace lorimo::platform::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "movie";
    std::filesystem::create_directories(folder);
    auto path = [&](const char* name) { return (folder / name).string(); };
    bool ok = true;

    TestMovieOptions small;
    small.width = 32;
    small.height = 16;
    small.frameRate = 10;
    small.seconds = 0.3;
    small.sampleRate = 8000;
    ok = MakeTestMovie(path("sound.mp4"), small) && ok;
    TestMovieOptions silent = small;
    silent.sampleRate = 0;
    silent.portrait = true;
    ok = MakeTestMovie(path("turned-silent.mp4"), silent) && ok;
    ok = MakeSoundChangeMovie(path("stereo-to-mono.ts"), "mpegts", {{16000, 2, 0.2, 500, 700}, {16000, 1, 0.2, 500, 0}}) && ok;
    ok = MakeSoundChangeMovie(path("joined.mp2"), "mp2", {{24000, 1, 0.2, 500, 0}, {16000, 2, 0.2, 0, 700}}) && ok;

    // The first movie cut off half-way: its index is missing.
    const std::uintmax_t full = std::filesystem::file_size(path("sound.mp4"));
    std::filesystem::copy_file(path("sound.mp4"), path("cut.mp4"), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path("cut.mp4"), full / 2);

    if (!ok) std::fprintf(stderr, "some seeds could not be written\n");
    return ok ? 0 : 1;
}
