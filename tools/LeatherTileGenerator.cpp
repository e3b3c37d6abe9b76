// Writes the starter leather shop: seamless tiles of six leathers drawn from seeded noise, at
// 200 pixels per inch, in one exchange file (data/catalog/starter_leathers.ctlg) that the build
// packs into the program. The same seeds always give the same pictures. Run it after changing a
// leather, then check in what it wrote.
// Usage: skivora_leather_generator <data folder>
#include "StarterLeathers.h"
#include "document/FileReplace.h"
#include "document/Options.h"
#include "shell/Catalog.h"
#include "shell/CatalogFiles.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using namespace skivora;

namespace {

// Each leather is a function from a position on the tile to a colour, built from the noise classes
// below. A recipe such as pebble sets up its noise and passes that function to paint, which
// evaluates it once per pixel; png encodes the image, brand wraps it in a catalogue item, and main
// gathers the brands into one shop and writes it. The noise repeats with period 1 in u and v, and
// a recipe must keep to that or the seams will show. The seeds and the order in which random
// values are drawn are part of the picture.
constexpr int kTilePixels = 256;
// 256 pixels at 200 per inch make 32.5 mm, the repeat length the shop's memo states in words;
// change both together.
constexpr float kTileDpi = 200.0f;

// Value noise on a lattice that wraps around the tile, so the picture repeats without a seam.
class PeriodicNoise {
public:
  PeriodicNoise(int period, uint32_t seed) : m_period(period), m_values(size_t(period * period))
  {
    // One value per lattice point, row by row.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (float& v : m_values) v = unit(engine);
  }
  // u, v in tile units (0..1 across the tile).
  float at(float u, float v) const
  {
    // With period 4, u = 0.9 gives x = 3.6: column 3 is blended with column 4, which value wraps
    // to column 0. That is what makes the right edge meet the left.
    const float x = u * float(m_period), y = v * float(m_period);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = smooth(x - float(x0)), fy = smooth(y - float(y0));
    const float a = value(x0, y0), b = value(x0 + 1, y0), c = value(x0, y0 + 1), d = value(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) * (1.0f - fy) + (c + (d - c) * fx) * fy;
  }

private:
  // The curve is flat at 0 and 1, so the blend shows no creases along the lattice lines; 0.6
  // becomes 0.648.
  static float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
  float value(int x, int y) const
  {
    // The remainder of a negative number is negative in C++, so the period is added and the
    // remainder taken again: -1 with period 4 becomes 3.
    const int px = ((x % m_period) + m_period) % m_period, py = ((y % m_period) + m_period) % m_period;
    return m_values[size_t(py * m_period + px)];
  }
  int m_period;
  std::vector<float> m_values;
};

// Octaves of noise, each lattice twice as fine as the one before, halving in strength.
class Fbm {
public:
  Fbm(int basePeriod, int octaves, uint32_t seed)
  {
    // Doubling keeps each period a whole number, so every octave still wraps: base 4 with 4
    // octaves gives 4, 8, 16 and 32. The factor 7919 keeps the octave seeds of neighbouring seeds
    // apart, since the recipes use seed, seed + 1 and seed + 2.
    for (int o = 0; o < octaves; ++o) m_octaves.emplace_back(basePeriod << o, seed * 7919u + uint32_t(o));
  }
  float at(float u, float v) const
  {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    for (const PeriodicNoise& n : m_octaves) {
      sum += n.at(u, v) * amplitude;
      norm += amplitude;
      amplitude *= 0.5f;
    }
    // Dividing by the summed strengths, 1.875 for four octaves, keeps the result within -1 to 1.
    // There must be at least one octave.
    return sum / norm;
  }

private:
  std::vector<PeriodicNoise> m_octaves;
};

// Distance to the nearest of a grid of jittered points, wrapping around the tile (0 at a point,
// about 1 between points): rounded pebbles.
class PeriodicCells {
public:
  PeriodicCells(int cells, uint32_t seed) : m_cells(cells), m_points(size_t(cells * cells))
  {
    std::mt19937 engine(seed);
    // The margin of 0.15 keeps the points off the cell borders, so two of them cannot fall almost
    // together.
    std::uniform_real_distribution<float> unit(0.15f, 0.85f);
    for (auto& p : m_points) p = {unit(engine), unit(engine)};
  }
  float at(float u, float v) const
  {
    const float x = u * float(m_cells), y = v * float(m_cells);
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    // Only a starting value; the point in the position's own cell is already less than 1.3 away.
    float best = 4.0f;
    // The 3 x 3 neighbourhood is enough: a point two cells away is at least 1.15 off, beyond the
    // 0.75 at which the result reaches its limit of 1.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int gx = cx + dx, gy = cy + dy;
        // Only the lookup wraps. The distance below uses the unwrapped gx and gy, so a neighbour
        // across the tile's edge counts as next door and not a whole tile away.
        const auto& p = m_points[size_t(wrap(gy) * m_cells + wrap(gx))];
        const float px = float(gx) + p.first, py = float(gy) + p.second;
        best = std::min(best, std::hypot(px - x, py - y));
      }
    // The result rises evenly with distance and is cut off at 1: 0.375 cells give 0.5.
    return std::min(1.0f, best / 0.75f);
  }

private:
  int wrap(int i) const { return ((i % m_cells) + m_cells) % m_cells; }
  int m_cells;
  std::vector<std::pair<float, float>> m_points;
};

// Channels run from 0 to 1; shading may exceed that, and paint clamps the result.
struct Rgb {
  float r, g, b;
};

QImage paint(const std::function<Rgb(float u, float v)>& colour)
{
  QImage image(kTilePixels, kTilePixels, QImage::Format_RGB32);
  for (int y = 0; y < kTilePixels; ++y)
    for (int x = 0; x < kTilePixels; ++x) {
      // Samples pixel centres, so the step from the last column to the first of the next tile is
      // the same as between any two columns.
      const Rgb c = colour((float(x) + 0.5f) / kTilePixels, (float(y) + 0.5f) / kTilePixels);
      const auto channel = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      image.setPixel(x, y, qRgb(channel(c.r), channel(c.g), channel(c.b)));
    }
  return image;
}

Rgb shade(Rgb base, float light)
{
  // One factor for all three channels changes the brightness but keeps the hue, as long as no
  // channel is clamped.
  return {base.r * light, base.g * light, base.b * light};
}

// Smooth grain: a calm surface with fine pores and faint fibres running one way.
QImage smoothGrain(Rgb base, uint32_t seed, float mottle, float pores)
{
  // The three layers use seeds seed to seed + 2, so they do not repeat each other's pattern.
  const Fbm cloud(4, 4, seed), fine(64, 2, seed + 1), fibre(8, 3, seed + 2);
  return paint([&](float u, float v) {
    const float streak = fibre.at(u * 1.0f, v) * 0.5f + fibre.at(u, v) * 0.5f;
    // The weights add up to the largest change: 0.05, 0.03 and 0.02 for the natural veg-tan keep
    // light between 0.9 and 1.1.
    const float light = 1.0f + mottle * cloud.at(u, v) + pores * fine.at(u, v) + 0.02f * streak;
    return shade(base, light);
  });
}

// Pull-up: oil and wax over a dark leather, lighter where the tile was "pulled".
QImage pullUp(Rgb base, uint32_t seed)
{
  const Fbm cloud(3, 5, seed), fine(48, 2, seed + 1);
  return paint([&](float u, float v) {
    // Only the positive half of the noise counts, so the rest of the tile stays at the dark base
    // colour.
    const float pull = std::max(0.0f, cloud.at(u, v));
    const float light = 1.0f + 0.55f * pull + 0.05f * fine.at(u, v);
    // The extra red and green warm the pulled places. With pull at 0.5 and no fine noise, a red of
    // 0.30 becomes 0.4025, while a blue of 0.11 is only scaled, to 0.14.
    return Rgb{base.r * light + 0.04f * pull, base.g * light + 0.02f * pull, base.b * light};
  });
}

// Pebble grain: rounded bumps lit from the top left.
QImage pebble(Rgb base, uint32_t seed)
{
  // 22 cells over 32.5 mm make pebbles about 1.5 mm wide.
  const PeriodicCells cells(22, seed);
  const Fbm fine(32, 2, seed + 1);
  // One pixel in tile units, the step over which pebble measures the slope.
  constexpr float h = 1.0f / kTilePixels;
  return paint([&](float u, float v) {
    // A dome over each cell: high at its point, falling off towards the creases between cells.
    const auto dome = [&](float a, float b) { return std::sqrt(std::max(0.0f, 1.0f - cells.at(a, b))); };
    const float height = dome(u, v);
    // At the last column and row u + h and v + h pass 1, where the cells wrap, so the slope stays
    // right across the seam.
    const float dx = dome(u + h, v) - height, dy = dome(u, v + h) - height;
    const float light = 0.82f + 0.2f * height - 1.5f * (dx + dy) + 0.03f * fine.at(u, v);
    return shade(base, light);
  });
}

// Suede: a soft nap with no pores, brushed lighter in patches.
QImage suede(Rgb base, uint32_t seed)
{
  // A period of 128 puts a lattice point at every second pixel. A further octave would have one
  // per pixel, so the nap has just one.
  const Fbm nap(128, 1, seed), cloud(4, 3, seed + 1);
  return paint([&](float u, float v) {
    const float light = 1.0f + 0.08f * nap.at(u, v) + 0.1f * cloud.at(u, v);
    return shade(base, light);
  });
}

QByteArray png(const QImage& image)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer has to be open for writing before the image can be saved into it.
  buffer.open(QIODevice::WriteOnly);
  // For PNG a low quality value asks for stronger compression; no picture detail is lost.
  image.save(&buffer, "PNG", 9);
  return bytes;
}

// The texts are pointers to string literals in main and are copied into the catalogue item by
// brand.
struct Leather {
  const char* guid;
  const char* name;
  const char* memo;
  QImage picture;
};

std::unique_ptr<TSK_CatalogGroup> brand(const char* guid, const char* name, const char* memo,
                                        std::vector<Leather> leathers)
{
  auto group = std::make_unique<TSK_CatalogGroup>();
  group->FGUID = guid;
  group->FName = name;
  group->FMemo = memo;
  // Taken by reference so that the pictures are not copied again.
  for (Leather& l : leathers) {
    auto item = std::make_unique<TSK_Catalog>(l.guid);
    item->FName = l.name;
    item->FMemo = l.memo;
    item->FCategory = "Leather";
    // Gives the picture its real size, so it must match the resolution the tile was painted for.
    item->FImageDPI = kTileDpi;
    // A rejected picture stops the run, so no item is left in the catalogue without one.
    if (!item->setPicture(png(l.picture).toStdString())) throw std::runtime_error("a tile did not encode");
    group->Items.push_back(std::move(item));
  }
  return group;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: skivora_leather_generator <data folder>\n";
    return 2;
  }
  // Created before any picture is painted or encoded.
  QGuiApplication app(argc, argv);
  TSK_CatalogShop shop;
  // The GUIDs are fixed, so a new run describes the same shop, brands and leathers.
  // kNaturalVegTanGuid is also used by the demo card holder, whose body shows that leather.
  shop.FGUID = starter::kShopGuid;
  shop.FName = "Skivora starter leathers";
  shop.FMemo = "Six common leathers to try the simulator with. The pictures are drawn by the program, at 200 "
               "pixels per inch: each repeats every 32.5 mm at its true size.";
  shop.FVersion = 1;
  // The pictures are painted while these arguments are evaluated, before any file is touched.
  // Seeds of different leathers should lie at least three apart, because smoothGrain also uses the
  // next two.
  shop.Brands.push_back(brand(
      "{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F20}", "Vegetable tanned",
      "Tanned with plant tannins: firm, takes tooling and stamping, darkens and gains a patina with light and use.",
      {{starter::kNaturalVegTanGuid, "Natural veg-tan shoulder",
        "Usual thicknesses 1.2 to 3.5 mm; firmer than belly, a little softer than bend. Cases and "
        "tools well when dampened; dyes evenly with spirit or water dyes (test on a scrap, it drinks dye). Edges "
        "burnish to a gloss with water and gum. Starts pale pink-beige and tans to honey brown within months in "
        "light.",
        smoothGrain({0.86f, 0.72f, 0.58f}, 11, 0.05f, 0.03f)},
       {"{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F22}", "Dark brown pull-up",
        "Usual thicknesses 1.4 to 2.2 mm. Oil and wax stuffed: the colour lightens where it is folded or pulled and "
        "comes back when rubbed. Not for tooling or dyeing; edges burnish well, a touch of wax helps. Scratches "
        "buff out; ages into a deep, glossy brown.",
        pullUp({0.30f, 0.18f, 0.11f}, 23)}}));
  shop.Brands.push_back(brand(
      "{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F30}", "Chrome tanned",
      "Tanned with chromium salts: soft, supple and water resistant; it does not tool and keeps its colour.",
      {{"{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F31}", "Black chrome calf",
        "Usual thicknesses 0.8 to 1.2 mm, for wallets, linings and small goods. Smooth, fine grain; does not take "
        "tooling or water-based dye. Edges do not burnish: fold, turn or paint them with edge paint. Keeps its "
        "colour and softens a little with use.",
        smoothGrain({0.11f, 0.11f, 0.12f}, 37, 0.04f, 0.05f)},
       {"{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F32}", "Grey pebble grain",
        "Usual thicknesses 1.0 to 1.4 mm. The embossed or milled pebble hides scratches and wear, good for bags and "
        "straps. No tooling; dyeing only with leather paint. Paint or fold the edges. Ages slowly and evenly.",
        pebble({0.55f, 0.56f, 0.58f}, 41)},
       {"{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F33}", "Tobacco suede",
        "Usual thicknesses 0.8 to 1.2 mm; the flesh side buffed to a nap, for linings and soft pieces. No tooling "
        "or burnishing; edges are turned or left raw. Brush it with a suede brush; it marks with water and oil and "
        "slowly flattens where it is handled.",
        suede({0.55f, 0.38f, 0.22f}, 53)}}));
  // This leather shares the smoothGrain recipe with the veg-tan and the calf; its base colour,
  // seed and weights set it apart.
  shop.Brands.push_back(brand(
      "{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F40}", "Combination tanned",
      "Chrome tanned, then retanned with plant tannins: softer than veg-tan, firmer than chrome, with some of "
      "both.",
      {{"{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F41}", "Cognac combination side",
        "Usual thicknesses 1.2 to 2.0 mm, for belts, bags and watch straps. Takes light tooling and stamping when "
        "cased, dyes less evenly than veg-tan. Edges burnish reasonably with water and a slicker. Darkens a little "
        "and softens with use.",
        smoothGrain({0.66f, 0.37f, 0.17f}, 67, 0.07f, 0.04f)}}));

  const fs::path folder = fs::path(argv[1]) / "catalog";
  try {
    fs::create_directories(folder);
    // The bytes are complete before replaceFileContent is entered, so an exception while building
    // them leaves the existing file alone.
    replaceFileContent(folder / "starter_leathers.ctlg", CatalogExchangeBytes(shop, kAppVersion));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cout << "wrote " << (folder / "starter_leathers.ctlg") << "\n";
  return 0;
}
