/*
 * Checks the decoding of WAV bytes into float samples at the mix rate, and the library that loads
 * such files by name. Most tests build the bytes in memory, decode them and compare samples,
 * length or error text; a failed decode returns null and fills the error. The library test uses
 * real files, since its caching and its one log line per bad file depend on names.
 */
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include <unistd.h>

#include "platform/core/Log.h"
#include "tests/platform/audio/WavBytes.h"

namespace yw {
namespace {

using test::MakeWav;
using test::WavSpec;

std::shared_ptr<const AudioClip> Decode(const std::string& bytes, std::string& error) {
  return DecodeWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "t.wav", error);
}

TEST(AudioClip, Reads16BitPcmMonoAndSkipsOtherChunks) {
  const std::vector<float> in = {0, 0.5f, -0.5f, 1, -1};
  std::string error;
  auto clip = Decode(MakeWav({}, in, /*extraChunk=*/true), error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 1);
  ASSERT_EQ(clip->frames(), in.size());
  // A 16-bit step is about 0.00003, so the tolerance covers rounding but not a wrong scale.
  for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(clip->samples[i], in[i], 1e-4) << i;
}

TEST(AudioClip, ReadsFloatStereoExactly) {
  const std::vector<float> in = {0.1f, -0.2f, 0.3f, -0.4f, 1.5f, -1.5f};
  std::string error;
  // Six samples in two channels make three frames. Float data at the mix rate is neither rounded
  // nor resampled, so it must match exactly, and values beyond 1 are not clipped.
  auto clip = Decode(MakeWav({3, 2, 48000, 32}, in), error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frames(), 3u);
  EXPECT_EQ(clip->samples, in);
}

// A 1 kHz tone comes out as the same tone at 48 kHz: same length in
// seconds, same level, same number of zero crossings. 44101 Hz shares no
// short period with 48 kHz and takes the general path.
TEST(AudioClip, ResamplesToTheMixRateKeepingPitchAndLevel) {
  for (int rate : {44100, 22050, 11025, 44101}) {
    SCOPED_TRACE(rate);
    // Half a second of sound, rounded down for odd rates; at 48 kHz that is 24000 frames.
    std::vector<float> in(rate / 2);
    for (size_t i = 0; i < in.size(); ++i)
      in[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * i / rate));
    std::string error;
    auto clip = Decode(MakeWav({1, 1, static_cast<uint32_t>(rate), 16}, in), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(static_cast<double>(clip->frames()), 24000.0,
                2);  // a half-second is 5512 frames at 11025
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4);
    double sum = 0;
    int crossings = 0;
    // Skip the edges, where the filter sees held samples.
    for (size_t i = 100; i + 100 < clip->frames(); ++i) {
      sum += clip->samples[i] * clip->samples[i];
      // Counts each change of sign. The tone crosses zero twice per cycle, so the 23800 frames
      // measured at 44100 Hz give about 992 crossings; a shifted pitch would change the count.
      crossings += (clip->samples[i] < 0) != (clip->samples[i + 1] < 0);
    }
    const double rms = std::sqrt(sum / (clip->frames() - 200));
    // A sine of height 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(crossings, 2 * 1000 * (clip->frames() - 200) / 48000.0, 2);
  }
}

TEST(AudioClip, RefusesBrokenFilesSayingWhy) {
  const std::string good = MakeWav({}, {0.1f, 0.2f, 0.3f, 0.4f});
  std::string wrongMagic = good;
  wrongMagic.replace(0, 4, "RIFX");
  std::string noFormat = good;
  // The format chunk's name sits at byte 12, behind the 12-byte RIFF header. Renamed, it is
  // skipped like any unknown chunk.
  noFormat.replace(12, 4, "junk");
  std::string oddData = MakeWav({}, {0.1f, 0.2f});
  oddData.pop_back();  // half a sample short of what the header says
  // Three samples for two channels: the bytes are complete, but the second frame has only one of
  // its two samples.
  std::string halfFrame = MakeWav({1, 2, 48000, 16}, {0.1f, 0.2f, 0.3f});
  const float nan = std::nanf("");
  // The cuts follow the layout: the format data runs from byte 20 to 36, so 30 bytes end inside it
  // and 36 bytes end right before the data chunk.
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "not a RIFF/WAVE"},
      {"wrong magic", wrongMagic, "not a RIFF/WAVE"},
      {"truncated samples", good.substr(0, good.size() - 3), "truncated"},
      {"truncated inside the format", good.substr(0, 30), "truncated format"},
      {"data size not a whole sample", oddData, "truncated"},
      {"no format chunk", noFormat, "no format chunk"},
      {"no data chunk", good.substr(0, 36), "no data chunk"},
      {"24-bit", MakeWav({1, 1, 48000, 24}, {}), "24 bits"},
      {"64-bit float", MakeWav({3, 1, 48000, 64}, {}), "64 bits"},
      {"three channels", MakeWav({1, 3, 48000, 16}, {0, 0, 0}), "channel count 3"},
      {"sample rate 0", MakeWav({1, 1, 0, 16}, {0}), "sample rate 0"},
      {"compressed", MakeWav({2, 1, 48000, 16}, {0}), "sample format 2"},
      {"ends inside a frame", halfFrame, "inside a sample frame"},
      {"no samples", MakeWav({}, {}), "no samples"},
      {"not-a-number sample", MakeWav({3, 1, 48000, 32}, {0, nan}), "not a number"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(AudioClip, LibraryLogsABadFileOnceByNameAndCachesGoodOnes) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("yw_audio_clip_library_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  test::WriteFile(dir / "good.wav", MakeWav({}, {0.25f, 0.25f}));
  // The length is given because the text holds zero bytes, which would otherwise end it early. The
  // format chunk claims the largest 32-bit size with nothing behind it, so the bounds check must
  // not wrap around.
  test::WriteFile(dir / "garbled.wav", std::string("RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\xff", 20));
  Log::SetEcho(false);
  Log::ClearHistory();
  AudioClipLibrary lib(dir.string());
  auto a = lib.Get("good.wav");
  ASSERT_TRUE(a);
  // The second call returns the very same clip, not a new decode.
  EXPECT_EQ(lib.Get("good.wav"), a);
  EXPECT_TRUE(Log::History().empty());

  EXPECT_FALSE(lib.Get("missing.wav"));
  EXPECT_FALSE(lib.Get("missing.wav"));
  EXPECT_FALSE(lib.Get("garbled.wav"));
  // Three failed calls leave two lines, so a failure is remembered by name just as a good clip is.
  ASSERT_EQ(Log::History().size(), 2u);
  EXPECT_NE(Log::History()[0].find("missing.wav\": file not found"), std::string::npos);
  EXPECT_NE(Log::History()[1].find("garbled.wav\": truncated format"), std::string::npos);
  Log::SetEcho(true);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace yw
