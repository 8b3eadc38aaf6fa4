/*
 * Computes every texel of the surface layers from integer hashes, with no image files and the same
 * result on each run. buildSurfaceTextures calls one function per layer for each texel; these
 * shape hash, noise and fbm into a colour that is then packed into bytes. Each pattern has to meet
 * itself at the 64-texel edge, either by repeating a whole number of times or by putting a drawn
 * seam there. surfaceTileMetres uses the same layer numbers.
 */
#include "platform/window/src/surface_textures.h"

#include <algorithm>
#include <cmath>

namespace eng::gl {

namespace {

constexpr int kSize = kSurfaceTextureSize;

// Unsigned arithmetic lets the products wrap without undefined behaviour. The low 24 bits fit a
// float exactly, so the result is at least 0 and always below 1.
float hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

// Smooth value noise that repeats every `period` cells, so the layer tiles without a seam.
float noise(float x, float y, int period, int seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // The double modulo brings negative cells into 0..period-1 as well: with period 4, cell -1
  // becomes 3 and cell 4 becomes 0.
  auto at = [&](int cx, int cy) { return hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
  // Smoothstep weights flatten the slope at cell borders, so the grid does not show as creases;
  // 0.25 becomes about 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return a + (b - a) * sy;
}

// Octaves of noise over the texel grid, 0..1; the coarsest repeats `cells` times a side.
float fbm(int x, int y, int cells, int octaves, int seed) {
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o, cells *= 2, amp *= 0.5f) {
    // Scale and period double together, so each octave still ends on a whole repeat at kSize.
    // Dividing by the summed weights (1.875 for four octaves) keeps the result in 0..1.
    const float scale = static_cast<float>(cells) / kSize;
    sum += amp * noise(static_cast<float>(x) * scale, static_cast<float>(y) * scale, cells, seed + o);
    weight += amp;
  }
  return sum / weight;
}

struct Rgb {
  float r, g, b;
};

Rgb concrete(int x, int y) {
  // About 7% of the texels are darkened by 0.12 as pits.
  const float v = 0.78f + 0.22f * fbm(x, y, 4, 4, 11) - (hash(x, y, 12) > 0.93f ? 0.12f : 0.0f);
  return {v, v, v * 0.97f};
}

Rgb brick(int x, int y) {
  constexpr int kRow = 8, kLength = 16;
  const int row = y / kRow;
  const int shifted = x + (row % 2) * (kLength / 2);
  // The wrap joins a brick cut by the right edge to its other half: in row 1, x = 63 gives 71 / 16
  // = 4, which becomes column 0, the same tone as at x = 0.
  const int column = (shifted / kLength) % (kSize / kLength);
  if (y % kRow == 0 || shifted % kLength == 0) return {0.82f, 0.8f, 0.76f};  // mortar
  const float tone = 0.75f + 0.2f * hash(column, row, 21) + 0.1f * fbm(x, y, 8, 2, 22);
  return {0.95f * tone, 0.52f * tone, 0.4f * tone};
}

Rgb wood(int x, int y) {
  constexpr int kPlank = 16;
  if (x % kPlank == 0) return {0.45f, 0.3f, 0.18f};  // the gap between planks
  const int plank = x / kPlank;
  // The sine over x does not repeat at 64, but the jump falls on the gap at x = 0.
  const float grain = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 1.3f + 6 * fbm(x, y, 2, 3, 31 + plank) +
                                             static_cast<float>(plank) * 2);
  const float tone = (0.78f + 0.14f * hash(plank, 0, 32)) * (0.82f + 0.18f * grain);
  return {0.98f * tone, 0.72f * tone, 0.46f * tone};
}

Rgb metal(int x, int y) {
  const int px = x % 32, py = y % 32;
  if (px == 0 || py == 0) return {0.55f, 0.57f, 0.6f};  // panel seams
  const bool rivet = (px == 3 || px == 29) && (py == 3 || py == 29);
  if (rivet) return {1, 1, 1};
  // Slow change along x and a new value on each row give horizontal brush marks; the rows repeat
  // every four.
  const float brushed = 0.82f + 0.1f * noise(static_cast<float>(x) * 0.06f, static_cast<float>(y) * 1.0f, 4, 41) +
                        0.06f * fbm(x, y, 2, 2, 42);
  return {0.9f * brushed, 0.93f * brushed, brushed};
}

Rgb glass(int x, int y) {
  // Faint streaks of reflection across a clean pane, and its frame.
  if (x < 2 || y < 2) return {0.5f, 0.55f, 0.6f};
  const float streak = std::fmod(static_cast<float>(x + y) * 0.09f, 1.0f) < 0.18f ? 0.12f : 0.0f;
  const float v = 0.86f + streak;
  return {v * 0.92f, v * 0.98f, std::min(1.0f, v * 1.05f)};
}

Rgb water(int x, int y) {
  // 64 rows advance the sine by 24.96, close to four full waves (25.13), so hardly any step shows
  // where the layer repeats.
  const float ripple = 0.5f + 0.5f * std::sin(static_cast<float>(y) * 0.39f + 5 * fbm(x, y, 4, 3, 61));
  const float v = 0.75f + 0.25f * ripple;
  return {0.55f * v, 0.75f * v, v};
}

Rgb dirt(int x, int y) {
  const float v = 0.65f + 0.3f * fbm(x, y, 4, 4, 71) + (hash(x, y, 72) > 0.9f ? 0.08f : 0.0f);
  return {0.9f * v, 0.75f * v, 0.55f * v};
}

// Cloud cover 0..1 in every channel; the sky's shader mixes white into the sky by it.
Rgb clouds(int x, int y) {
  // Noise below 0.48 is clear sky and above about 0.81 full cloud; 0.6 gives 0.36.
  const float c = std::clamp((fbm(x, y, 4, 5, 81) - 0.48f) * 3.0f, 0.0f, 1.0f);
  return {c, c, c};
}

}  // namespace

void buildSurfaceTextures(std::vector<std::uint8_t>& rgba) {
  // Filling with 255 sets the alpha of every texel and the white of any layer without a maker; the
  // loop below writes only red, green and blue.
  rgba.assign(static_cast<std::size_t>(kTextureLayers) * kSize * kSize * 4, 255);
  using Maker = Rgb (*)(int, int);
  Maker makers[kTextureLayers] = {};
  makers[static_cast<int>(SurfaceLook::Concrete)] = concrete;
  makers[static_cast<int>(SurfaceLook::Brick)] = brick;
  makers[static_cast<int>(SurfaceLook::Wood)] = wood;
  makers[static_cast<int>(SurfaceLook::Metal)] = metal;
  makers[static_cast<int>(SurfaceLook::Glass)] = glass;
  makers[static_cast<int>(SurfaceLook::Water)] = water;
  makers[static_cast<int>(SurfaceLook::Dirt)] = dirt;
  makers[kSkyLayer] = clouds;
  // Clamping comes before the conversion because some tones pass 1, such as dirt at its brightest.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int layer = 0; layer < kTextureLayers; ++layer) {
    if (!makers[layer]) continue;  // the plain layer stays white
    std::uint8_t* out = rgba.data() + static_cast<std::size_t>(layer) * kSize * kSize * 4;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x, out += 4) {
        const Rgb c = makers[layer](x, y);
        out[0] = byte(c.r), out[1] = byte(c.g), out[2] = byte(c.b);
      }
  }
}

// A layer without a case of its own, the sky's included, gets 1 metre.
float surfaceTileMetres(int layer) {
  switch (static_cast<SurfaceLook>(layer)) {
    case SurfaceLook::Concrete: return 2.5f;
    case SurfaceLook::Brick: return 1.6f;  // bricks of 40 × 20 cm
    case SurfaceLook::Wood: return 1.2f;
    case SurfaceLook::Metal: return 1.5f;
    case SurfaceLook::Glass: return 1.5f;
    case SurfaceLook::Water: return 4.0f;
    case SurfaceLook::Dirt: return 3.0f;
    default: return 1.0f;
  }
}

}  // namespace eng::gl
