#pragma once
// Builds small WAV images for the audio tests.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace yw::test {

struct WavSpec {
  uint16_t format = 1;  // 1 PCM, 3 float
  uint16_t channels = 1;
  uint32_t rate = 48000;
  uint16_t bits = 16;
};

inline void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Samples in -1..1, interleaved; encoded as the RIFF WAVE format lays them out. `extraChunk` adds
// an odd-sized chunk before the samples, which readers must skip.
inline std::string MakeWav(const WavSpec& spec, const std::vector<float>& samples,
                           bool extraChunk = false) {
  std::string data;
  for (float x : samples) {
    if (spec.format == 3) {
      uint32_t bits;
      std::memcpy(&bits, &x, 4);
      Put32(data, bits);
    } else {
      const float c = x < -1 ? -1 : x > 1 ? 1 : x;
      Put16(data, static_cast<uint16_t>(static_cast<int16_t>(c * 32767)));
    }
  }
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, 16);
  Put16(body, spec.format);
  Put16(body, spec.channels);
  Put32(body, spec.rate);
  Put32(body, spec.rate * spec.channels * spec.bits / 8);
  Put16(body, static_cast<uint16_t>(spec.channels * spec.bits / 8));
  Put16(body, spec.bits);
  if (extraChunk) {
    body += "LIST";
    Put32(body, 5);
    body += "abcde";
    body.push_back('\0');  // pad byte
  }
  body += "data";
  Put32(body, static_cast<uint32_t>(data.size()));
  body += data;
  std::string out = "RIFF";
  Put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace yw::test
